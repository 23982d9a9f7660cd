// mform.h: the settings window, TMainForm: every setting the game reads, edited in one small window.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/game_pads.h"
#include "platform/settings_table.h"
#include "setup/controls.h"
#include "setup/settings_file.h"

class QDialog;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace setup {

class TPreview;

// What the window is built around; the defaults are the program's own, tests choose theirs.
struct TMainFormOptions {
  // The settings file; empty means the game's own (platform::LocateGameFiles), found whatever its
  // case.
  std::string settingsPath;
  // The display modes offered; null means the display's own list (through SDL).
  std::function<std::vector<platform::DisplayMode>()> listModes;
  // The preview needs a GL-capable display; without it the window works the same but shows no model.
  bool withPreview = true;
  // The game's data (the folder holding mesh/); empty means the game's own.
  std::string contentPath;
  // Starts the game with these arguments once the settings are saved; false when it cannot be
  // started. Null means the game beside this program, in this program's working folder.
  std::function<bool(const std::vector<std::string>& arguments)> startGame;
};

class TMainForm : public ctl::TForm {
 public:
  static constexpr int kClientWidth = 475;
  // The bottom row (from 252 down) is the seats' game controllers. The window and the preview
  // still fit one above the other on a 640x480 screen.
  static constexpr int kClientHeight = 278;
  // How often the controllers are looked at: plugging in and pressing show within this.
  static constexpr int kPadPollMs = 50;
  // The bottom row: the controller list, wide enough for "Геймпад 4 (не подключён)" and its English
  // beside the list's arrow, then the four seats' lamps.
  static constexpr int kPadListWidth = 165;
  static constexpr int kLampsLeft = 250;
  static constexpr int kLampPitch = 56;

  explicit TMainForm(TMainFormOptions options = {});
  ~TMainForm() override;

  // Runs after the window has closed and its settings file is released; the program ends there.
  std::function<void()> OnClosed;

  // Handlers, public so the control callbacks and tests reach the same code.
  void SelectPlayer();
  void FillRefreshList();
  // Greys out the lists the chosen way of showing the game does not use.
  void SelectDisplayWay();
  void SelectModel();
  void SelectPad();
  // Looks at the controllers: names in the list, and each seat's lamp lit while a button on its
  // controller is held.
  void RefreshPads();
  void NormaliseTimeText();
  void ValidateFragText();
  void CaptureKey(ctl::TEdit* field, uint16_t key);
  void SaveSettings();
  // Saves the settings and starts the game as the network choice says; the window closes once it
  // has started.
  void SaveAndPlay();
  void OpenPlayDialog();
  void BuildPlayDialog(const std::string& address);
  bool WriteSettings();
  void PlacePreview();
  // Centres the window, with the preview beside it where the screen has room for both.
  void CenterWithPreview();
  // "Player 2 — Fire": an action of a player as the warning about shared keys names it, in the
  // language in use (UTF-8).
  static std::string UseName(int player, int action);
  // Every use of the key but the one given, named and separated by commas; empty when none.
  std::string KeyUsesOtherThan(uint8_t code, int player, int action) const;

  // --- The window's parts, in creation order --------------------------------------------------
  std::vector<std::unique_ptr<ctl::TLabel>> Labels;
  std::unique_ptr<ctl::TEdit> TimeLimitEdit, FragLimitEdit;
  std::array<std::unique_ptr<ctl::TEdit>, platform::kControlCount> KeyEdits;
  std::array<std::unique_ptr<ctl::TEdit>, platform::kSeatCount> NameEdits;
  std::unique_ptr<ctl::TButton> OkButton, CancelButton, PlayButton;
  // Opened by PlayButton: where to play (here, hosting a network game, or joining the one at an
  // address), then saves and starts the game.
  QDialog* PlayDialog = nullptr;
  QRadioButton *PlayHere = nullptr, *PlayHost = nullptr, *PlayJoin = nullptr;
  QLineEdit* AddressEdit = nullptr;
  QPushButton* PlayStart = nullptr;
  std::unique_ptr<ctl::TCheckBox> VSyncBox, ShowFpsBox, UseMouseBox, UseJoystickBox;
  std::unique_ptr<ctl::TComboBox> PlayerList, ResolutionList, RefreshList, ModelList;
  // How the game shows itself: full screen in the chosen mode (entry 0), full screen at the
  // desktop's own mode, or in a window; saved as Display = fullscreen, desktop or window.
  std::unique_ptr<ctl::TComboBox> DisplayList;
  // The language both programs speak from their next start: the system's (entry 0), English or
  // Russian, saved as Language = auto, en or ru.
  std::unique_ptr<ctl::TComboBox> LanguageList;
  // The chosen player's controller: keyboard only (entry 0), or controller 1 to 4.
  std::unique_ptr<ctl::TComboBox> PadList;
  std::array<std::unique_ptr<ctl::TLabel>, platform::kSeatCount> PadLamps;
  std::unique_ptr<ctl::TTimer> PadTimer;
  std::unique_ptr<ctl::TUpDown> FragSpin;
  std::unique_ptr<ctl::TTrackBar> VolumeBar;
  std::unique_ptr<ctl::TRadioButton> GraphLow, GraphMedium, GraphFull;

  std::unique_ptr<TPreview> Preview;  // null without preview
  std::unique_ptr<ctl::TTimer> PreviewTimer;
  std::unique_ptr<TSettingsFile> Settings;

  platform::KeyCodeTable KeyCodes{};
  std::array<std::string, platform::kSeatCount> ModelNames;  // UTF-8
  std::array<int32_t, platform::kSeatCount> SeatPads{};       // 0, or the controller's number
  platform::GamePads Pads;
  std::vector<int32_t> ModeWidths, ModeHeights, ModeRates;
  std::string LastTimeText, LastFragText;

 private:
  void BuildWindow();
  void LoadSettings();
  void FillModelList();
  void CreatePreview();
  int CurrentPlayer() const;
  // The first model list entry equal to name without regard to case (Latin and Cyrillic), or -1.
  int FindModel(const std::string& name) const;
  platform::DisplayWay ChosenDisplayWay() const;
  // The chosen resolution has only the driver's default rate, so there is no rate to choose.
  bool DriverRateOnly() const;
  void WriteResolutionAndRefresh();

  TMainFormOptions options_;
  // What the file held before the user could change anything, for the lists' mended writes.
  std::optional<std::string> storedResolution_, storedRefresh_;
};

}  // namespace setup
