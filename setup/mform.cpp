// mform.cpp: building the settings window, reading and repairing what it shows, and saving it.
#include "setup/mform.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QStringList>
#include <QOpenGLContext>
#include <QPixmap>
#include <QScreen>
#include <QString>

#include "assets/icon.h"
#include "platform/game_files.h"
#include "platform/language.h"
#include "platform/library.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "setup/limit_text.h"
#include "setup/preview.h"
#include "setup/strkey.h"

namespace setup {
namespace {

using platform::kKeysSection;
using platform::kSettingsSection;
// Where the settings program keeps the last address joined; the game does not read it.
constexpr const char* kNetworkSection = "Network";

// The game's program beside this one (installed or built, they lie together), started in this
// program's working folder, where the game looks for its own files as this program did.
bool StartGameBeside(const std::vector<std::string>& arguments) {
  QStringList list;
  for (const std::string& a : arguments) list << QString::fromStdString(a);
  return QProcess::startDetached(QCoreApplication::applicationDirPath() + "/kestrix", list, QDir::currentPath());
}

// The title is the same in every language.
constexpr const char* kCaption = "Configurer by Quillbyte&Tessaloom";

// A text of the window in the language in use (UTF-8): the code's English looked up in the
// settings program's catalog. The compiler checks the arguments of a translated format against the
// English, and msgfmt checks that each translation keeps the English's directives.
__attribute__((format_arg(1))) const char* Tr(const char* english) { return platform::Translate(english); }

// printf's formatting into a string, for the texts with a number or a name in them.
__attribute__((format(printf, 1, 2))) std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return text;
}

// The labels of a seat's nine actions, in the order of its bindings.
std::array<std::string, platform::kControlCount> ActionLabels() {
  return {Tr("Up:"),      Tr("Down:"),  Tr("Fire:"),     Tr("Next:"), Tr("Gun:"),
          Tr("Rockets:"), Tr("Sword:"), Tr("Teleport:"), Tr("Mines:")};
}

// The language list's entries and the values they are saved as: "auto" follows the system.
constexpr const char* kLanguageValues[] = {"auto", "en", "ru"};

// The entry showing a stored Language: any case of a language's code names it, and anything else
// follows the system, as the programs read it.
int LanguageEntry(const std::string& stored) {
  for (int i = 1; i < static_cast<int>(std::size(kLanguageValues)); ++i) {
    if (QString::fromStdString(stored).compare(QLatin1String(kLanguageValues[i]), Qt::CaseInsensitive) == 0) return i;
  }
  return 0;
}

// The display list's entries, in the order it shows them.
constexpr platform::DisplayWay kDisplayWays[] = {platform::DisplayWay::Fullscreen, platform::DisplayWay::Desktop,
                                                 platform::DisplayWay::Window};

std::string SetupDefault(platform::Setting id) { return std::string(platform::GetSetting(id).setupDefault); }
std::string Key(platform::Setting id) { return std::string(platform::GetSetting(id).key); }

std::string ModeText(int32_t width, int32_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

QIcon ProgramIcon() {
  const platform::IconImage icon = MainIcon();
  const QImage image(reinterpret_cast<const uchar*>(icon.pixels), icon.width, icon.height,
                     icon.width * 4, QImage::Format_ARGB32);
  return QIcon(QPixmap::fromImage(image.copy()));
}

}  // namespace

TMainForm::TMainForm(TMainFormOptions options) : options_(std::move(options)) {
  if (options_.settingsPath.empty() || options_.contentPath.empty()) {
    // The files the game reads, found by the game's own rule; a first run of an installed game
    // makes the settings file with the game's defaults, so the window shows what the game would play.
    const platform::GameFiles files = platform::LocateGameFiles();
    if (options_.settingsPath.empty()) {
      std::string error;
      if (!platform::PrepareUserFolder(files, error)) std::fprintf(stderr, "kestrix_setup: %s.\n", error.c_str());
      options_.settingsPath = files.settings;
    }
    if (options_.contentPath.empty()) options_.contentPath = files.content;
  }
  // The game finds its file whatever its case; so must this program, or OK would write a second one.
  options_.settingsPath = platform::ResolvePath(options_.settingsPath);
  if (!options_.listModes) options_.listModes = &platform::ListDisplayModes;
  BuildWindow();
}

TMainForm::~TMainForm() = default;

int TMainForm::CurrentPlayer() const {
  const int p = PlayerList ? PlayerList->Selected() : 0;
  return p < 0 ? 0 : p;
}

void TMainForm::CreatePreview() {
  // The preview cannot exist without a context of its format; the window makes its own at its
  // first frame, so ask for one first.
  QOpenGLContext probe;
  probe.setFormat(PreviewSurfaceFormat());
  if (!probe.create()) {
    platform::ShowMessageBox({"Error", "Unable to create an OpenGL rendering context", platform::MessageIcon::Error});
    std::exit(0);
  }
  Preview = std::make_unique<TPreview>(this, options_.contentPath);
  PlacePreview();
  Preview->show();
  Preview->raise();
  Preview->requestActivate();
}

void TMainForm::BuildWindow() {
  // 1. The preview comes first, so it stands beside the window from the moment that appears: the
  // window takes its size and place before it, so that the preview appears where it stays.
  SetClientSize(kClientWidth, kClientHeight);
  CenterWithPreview();
  if (options_.withPreview) CreatePreview();

  // 2. Fixed client area, centred with the preview, with caption, system menu and minimise box.
  SetCaption(kCaption);
  setWindowIcon(ProgramIcon());

  // 3. Closing and the settings file.
  OnClose = [this] {
    Settings.reset();
    if (PreviewTimer) PreviewTimer->SetEnabled(false);
    if (Preview) Preview->hide();
    if (OnClosed) OnClosed();
  };
  OnPlacementChanged = [this] { PlacePreview(); };
  Settings = std::make_unique<TSettingsFile>(options_.settingsPath);
  const TSettingsFile& s = *Settings;

  // 4. Controls 1 to 42, each with its value.
  using ctl::TAlign;
  auto label = [&](const std::string& caption, int left, int top, int width, TAlign align) {
    Labels.push_back(std::make_unique<ctl::TLabel>(this, caption, left, top, width, 15, align));
  };
  label(Tr("Player:"), 5, 10, 70, TAlign::Right);
  label(Tr("Resolution:"), 5, 64, 70, TAlign::Right);
  label(Tr("Refresh (Hz):"), 5, 91, 70, TAlign::Right);
  // The two limits have always been labelled in English, whatever the rest of the window speaks.
  label("Time limit:", 320, 135, 65, TAlign::Right);
  label("Frag limit:", 320, 165, 65, TAlign::Right);
  label(Tr("Volume:"), 5, 133, 150, TAlign::Center);
  label(Tr("Graphics:"), 5, 180, 100, TAlign::Left);
  const std::array<std::string, platform::kControlCount> actions = ActionLabels();
  for (int i = 0; i < platform::kControlCount; ++i) label(actions[i], 165, 10 + 25 * i, 65, TAlign::Right);
  for (int i = 0; i < platform::kSeatCount; ++i) {
    label(Format(Tr("Player %d:"), i + 1), 320, 10 + 25 * i, 65, TAlign::Right);
  }
  label(Tr("Model:"), 320, 110, 65, TAlign::Right);

  const int32_t timeLimit = s.ReadInteger(kSettingsSection, Key(platform::Setting::TimeLimit),
                                          std::stoi(SetupDefault(platform::Setting::TimeLimit)));
  TimeLimitEdit = std::make_unique<ctl::TEdit>(this, FormatTimeLimit(timeLimit), 390, 130, 80, 24);
  TimeLimitEdit->OnChange = [this] { NormaliseTimeText(); };
  const std::string fragDefault = SetupDefault(platform::Setting::FragLimit);
  FragLimitEdit = std::make_unique<ctl::TEdit>(
      this, StoredFragText(s.ReadString(kSettingsSection, Key(platform::Setting::FragLimit), fragDefault), fragDefault),
      390, 160, 65, 24);
  FragLimitEdit->OnChange = [this] { ValidateFragText(); };
  for (int i = 0; i < platform::kControlCount; ++i) {
    auto field = std::make_unique<ctl::TEdit>(this, "", 235, 5 + 25 * i, 80, 24);
    field->Action = i;
    ctl::TEdit* raw = field.get();
    field->OnKeyUp = [this, raw](uint16_t key) { CaptureKey(raw, key); };
    KeyEdits[i] = std::move(field);
  }
  for (int i = 0; i < platform::kSeatCount; ++i) {
    const platform::Setting id = platform::PlayerSetting(i);
    NameEdits[i] = std::make_unique<ctl::TEdit>(this, s.ReadString(kSettingsSection, Key(id), SetupDefault(id)),
                                                390, 5 + 25 * i, 80, 24);
  }
  OkButton = std::make_unique<ctl::TButton>(this, "OK", 320, 225, 75, 25, true);
  OkButton->OnClick = [this] { SaveSettings(); };
  CancelButton = std::make_unique<ctl::TButton>(this, Tr("Cancel"), 400, 225, 75, 25, false);
  CancelButton->OnClick = [this] { close(); };
  // Under the key fields, above the controllers' row.
  PlayButton = std::make_unique<ctl::TButton>(this, Tr("Save and play..."), 172, 231, 143, 22, false);
  PlayButton->OnClick = [this] { OpenPlayDialog(); };
  BuildPlayDialog(s.ReadString(kNetworkSection, "Address", ""));
  auto check = [&](platform::Setting id, const std::string& caption, int left, int top, int width) {
    return std::make_unique<ctl::TCheckBox>(this, caption, left, top, width, 15,
                                            s.ReadBool(kSettingsSection, Key(id), false));
  };
  VSyncBox = check(platform::Setting::VSync, "VSync", 5, 115, 60);
  ShowFpsBox = check(platform::Setting::ShowFPS, "FPS", 80, 115, 60);
  UseMouseBox = check(platform::Setting::UseMouse, Tr("Mouse"), 100, 200, 60);
  UseJoystickBox = check(platform::Setting::UseJoystick, Tr("Joystick"), 100, 220, 70);
  LastTimeText = TimeLimitEdit->Text();
  LastFragText = FragLimitEdit->Text();

  // 5. The drop-down lists.
  PlayerList = std::make_unique<ctl::TComboBox>(this, 80, 5, 80, 24);
  for (int i = 1; i <= platform::kSeatCount; ++i) PlayerList->Add(Format(Tr("Player %d"), i));
  PlayerList->Select(0);
  PlayerList->OnSelect = [this] { SelectPlayer(); };
  // The way the game shows itself stands above the two lists it decides the use of. The three are
  // wider than the player list: "Полный экран" and a mode such as 1280x1024 need the room, which
  // the middle column's short labels leave beside them.
  label(Tr("Display:"), 5, 37, 70, TAlign::Right);
  DisplayList = std::make_unique<ctl::TComboBox>(this, 80, 32, 100, 24);
  DisplayList->Add(Tr("Full screen"));
  DisplayList->Add(Tr("Desktop"));
  DisplayList->Add(Tr("Window"));
  DisplayList->Widget()->setToolTip(QString::fromUtf8(
      Tr("Full screen: at the resolution and refresh rate below.\n"
         "Desktop: full screen at the desktop's own resolution.\n"
         "Window: a window the size of the resolution below.")));
  const platform::SettingInfo& display = platform::GetSetting(platform::Setting::Display);
  const platform::DisplayWay storedWay =
      platform::ParseDisplayWay(s.ReadString(kSettingsSection, display.key, display.setupDefault));
  DisplayList->Select(static_cast<int>(std::find(std::begin(kDisplayWays), std::end(kDisplayWays), storedWay) -
                                       std::begin(kDisplayWays)));
  DisplayList->OnSelect = [this] { SelectDisplayWay(); };
  ResolutionList = std::make_unique<ctl::TComboBox>(this, 80, 59, 100, 24);
  ResolutionList->OnSelect = [this] { FillRefreshList(); };
  RefreshList = std::make_unique<ctl::TComboBox>(this, 80, 86, 100, 24);
  ModelList = std::make_unique<ctl::TComboBox>(this, 390, 107, 80, 24);
  ModelList->OnSelect = [this] { SelectModel(); };
  // The language, in the right-hand column's free row: each language is named in its own words,
  // which a reader of that language finds whatever the window speaks.
  label(Tr("Language:"), 320, 195, 65, TAlign::Right);
  LanguageList = std::make_unique<ctl::TComboBox>(this, 390, 190, 80, 24);
  LanguageList->Add(Tr("System"));
  LanguageList->Add("English");
  LanguageList->Add("Русский");
  LanguageList->Widget()->setToolTip(
      QString::fromUtf8(Tr("Takes effect the next time the game or this program starts.")));
  const platform::SettingInfo& language = platform::GetSetting(platform::Setting::Language);
  LanguageList->Select(LanguageEntry(s.ReadString(kSettingsSection, language.key, language.setupDefault)));

  // 6. Models: the list, each player's stored name, player 1's selection and its preview.
  FillModelList();
  for (int i = 0; i < platform::kSeatCount; ++i) {
    const platform::Setting id = platform::ModelSetting(i);
    ModelNames[i] = s.ReadString(kSettingsSection, Key(id), SetupDefault(id));
  }
  ModelList->Select(FindModel(ModelNames[0]));
  SelectModel();

  // 7. The preview turns from here on.
  if (Preview) {
    PreviewTimer = std::make_unique<ctl::TTimer>(this, TPreview::kFrameMs);
    // Nothing is drawn, and the model stands still, while no one can see it.
    PreviewTimer->OnTick = [this] {
      if (!Preview->isVisible() || isMinimized()) return;
      Preview->Turn(TPreview::kDegreesPerSecond * TPreview::kFrameMs / 1000.0f);
      Preview->update();
    };
    PreviewTimer->SetEnabled(true);
  }

  // 8. Spin control, volume and graphics level.
  FragSpin = std::make_unique<ctl::TUpDown>(this, FragLimitEdit.get(), 455, 160, 16, 24, 0, kMaxFragLimit);
  VolumeBar = std::make_unique<ctl::TTrackBar>(this, 5, 148, 150, 25, 0, platform::kMaxVolume);
  VolumeBar->SetPosition(s.ReadInteger(kSettingsSection, Key(platform::Setting::Volume), 80));
  GraphLow = std::make_unique<ctl::TRadioButton>(this, Tr("Low"), 10, 200, 70, 15);
  GraphMedium = std::make_unique<ctl::TRadioButton>(this, Tr("Medium"), 10, 215, 70, 15);
  GraphFull = std::make_unique<ctl::TRadioButton>(this, Tr("Full"), 10, 230, 70, 15);
  // A level the game does not have shows as the nearest one, the level the game plays.
  switch (std::clamp(s.ReadInteger(kSettingsSection, Key(platform::Setting::Graph), 1), 0, platform::kMaxGraph)) {
    case platform::kGraphLow: GraphLow->SetChecked(true); break;
    case platform::kGraphFull: GraphFull->SetChecked(true); break;
    default: GraphMedium->SetChecked(true); break;
  }

  // 9, 10.
  strkey::BuildKeyNames();
  LoadSettings();

  // 11. The seats' game controllers: which one each seat flies with (a number that names none is
  // the keyboard, as the game reads it), and lamps that show which pad is which.
  label(Tr("Gamepad:"), 5, 259, 70, TAlign::Right);
  PadList = std::make_unique<ctl::TComboBox>(this, 80, 254, kPadListWidth, 24);
  PadList->Add(Tr("Keyboard"));
  for (int n = 1; n <= platform::kMaxPads; ++n) PadList->Add("");
  PadList->OnSelect = [this] { SelectPad(); };
  for (int i = 0; i < platform::kSeatCount; ++i) {
    const int32_t pad = s.ReadInteger(platform::kPadsSection, platform::SeatPadKey(i), 0);
    SeatPads[i] = pad >= 0 && pad <= platform::kMaxPads ? pad : 0;
    PadLamps[i] = std::make_unique<ctl::TLabel>(this, Format(Tr("Player %d"), i + 1), kLampsLeft + kLampPitch * i,
                                                256, kLampPitch - 3, 20, TAlign::Center);
  }
  RefreshPads();
  PadList->Select(SeatPads[CurrentPlayer()]);
  PadTimer = std::make_unique<ctl::TTimer>(this, kPadPollMs);
  PadTimer->OnTick = [this] { RefreshPads(); };
  PadTimer->SetEnabled(true);
}

void TMainForm::SelectPad() {
  if (PadList->Selected() >= 0) SeatPads[CurrentPlayer()] = PadList->Selected();
  RefreshPads();
}

void TMainForm::RefreshPads() {
  Pads.Poll();
  // Twenty times a second: a widget is touched only when what it shows changes, since a new style
  // sheet makes Qt lay the label out again.
  for (int n = 1; n <= platform::kMaxPads; ++n) {
    const std::string text = Pads.Connected(n) ? Format(Tr("Gamepad %d: %s"), n, Pads.Name(n).c_str())
                                               : Format(Tr("Gamepad %d (not connected)"), n);
    const QString shown = QString::fromStdString(text);
    if (PadList->Widget()->itemText(n) != shown) PadList->Widget()->setItemText(n, shown);
  }
  for (int i = 0; i < platform::kSeatCount; ++i) {
    const int32_t pad = SeatPads[i];
    QLabel* lamp = PadLamps[i]->Widget();
    const QString tip = QString::fromStdString(pad == 0 ? std::string(Tr("Keyboard")) : Format(Tr("Gamepad %d"), pad));
    if (lamp->toolTip() != tip) lamp->setToolTip(tip);
    // Lit while a button on the seat's controller is held: press one to see whose it is.
    const bool lit = pad != 0 && Pads.Reading(pad).any_button;
    const QString style = lit ? QStringLiteral("background: #ffd84a; color: black; border-radius: 3px;") : QString();
    if (lamp->styleSheet() != style) lamp->setStyleSheet(style);
  }
}

void TMainForm::FillModelList() {
  const std::string dir = platform::ResolvePath(options_.contentPath + "/mesh/");
  for (const std::string& file : platform::ListFiles(dir, ".ini")) {
    const size_t dot = file.rfind('.');
    ModelList->Add(file.substr(0, dot));
  }
}

int TMainForm::FindModel(const std::string& name) const {
  const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  for (int i = 0; i < ModelList->Count(); ++i) {
    const std::string item = ModelList->Item(i);
    if (QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size())).compare(wanted, Qt::CaseInsensitive) == 0) {
      return i;
    }
  }
  return -1;
}

void TMainForm::LoadSettings() {
  const TSettingsFile& s = *Settings;
  for (int seat = 0; seat < platform::kSeatCount; ++seat) {
    for (int c = 0; c < platform::kControlCount; ++c) {
      KeyCodes[seat][c] = static_cast<uint8_t>(
          s.ReadInteger(kKeysSection, platform::KeyName(seat, c), platform::kDefaultKeyCodes[seat][c]) & 0xFF);
    }
  }
  SelectPlayer();

  const std::string resolutionKey = Key(platform::Setting::Resolution);
  const std::string refreshKey = Key(platform::Setting::Refresh);
  if (s.HasKey(kSettingsSection, resolutionKey)) storedResolution_ = s.ReadString(kSettingsSection, resolutionKey, "");
  if (s.HasKey(kSettingsSection, refreshKey)) storedRefresh_ = s.ReadString(kSettingsSection, refreshKey, "");

  // Every mode SDL lists counts, the desktop's own (its first) included.
  for (const platform::DisplayMode& mode : options_.listModes()) {
    if (mode.width < 800 || mode.height < 600 || mode.refresh == 1) continue;
    ModeWidths.push_back(mode.width);
    ModeHeights.push_back(mode.height);
    ModeRates.push_back(mode.refresh);
    const std::string text = ModeText(mode.width, mode.height);
    bool listed = false;
    for (int i = 0; i < ResolutionList->Count() && !listed; ++i) listed = ResolutionList->Item(i) == text;
    if (!listed) ResolutionList->Add(text);
  }
  const std::string resolution =
      s.ReadString(kSettingsSection, resolutionKey, SetupDefault(platform::Setting::Resolution));
  int selected = -1;
  for (int i = 0; i < ResolutionList->Count() && selected < 0; ++i) {
    if (ResolutionList->Item(i) == resolution) selected = i;
  }
  ResolutionList->Select(selected);
  FillRefreshList();
  const std::string refresh = s.ReadString(kSettingsSection, refreshKey, SetupDefault(platform::Setting::Refresh));
  selected = -1;
  for (int i = 0; i < RefreshList->Count() && selected < 0; ++i) {
    if (RefreshList->Item(i) == refresh) selected = i;
  }
  RefreshList->Select(selected);
}

void TMainForm::FillRefreshList() {
  RefreshList->Clear();
  const std::string shown = ResolutionList->Text();
  for (size_t i = 0; i < ModeRates.size(); ++i) {
    if (ModeText(ModeWidths[i], ModeHeights[i]) != shown) continue;
    const std::string rate = std::to_string(ModeRates[i]);
    bool listed = false;
    for (int j = 0; j < RefreshList->Count() && !listed; ++j) listed = RefreshList->Item(j) == rate;
    if (!listed) RefreshList->Add(rate);
  }
  RefreshList->Select(DriverRateOnly() || RefreshList->Count() == 0 ? -1 : 0);
  SelectDisplayWay();
}

bool TMainForm::DriverRateOnly() const {
  // A first rate of 0 means the driver names no rate for this resolution.
  return RefreshList->Count() > 0 && RefreshList->Item(0) == "0";
}

platform::DisplayWay TMainForm::ChosenDisplayWay() const {
  const int entry = DisplayList->Selected();
  return entry >= 0 && entry < static_cast<int>(std::size(kDisplayWays)) ? kDisplayWays[entry]
                                                                        : platform::DisplayWay::Fullscreen;
}

void TMainForm::SelectDisplayWay() {
  const platform::DisplayWay way = ChosenDisplayWay();
  // At the desktop's own mode the game switches nothing, so neither list means anything then; they
  // keep what they show for a return to full screen.
  ResolutionList->SetEnabled(way != platform::DisplayWay::Desktop);
  // A window takes its size from the resolution but is drawn at whatever rate the desktop runs,
  // and Alt+Enter takes it full screen at the desktop's own mode, so the game never switches to a
  // rate while it plays in a window: the rate is greyed for a window too.
  RefreshList->SetEnabled(way == platform::DisplayWay::Fullscreen && !DriverRateOnly());
}

void TMainForm::SelectPlayer() {
  const int p = CurrentPlayer();
  for (int i = 0; i < platform::kControlCount; ++i) {
    KeyEdits[i]->SetText(platform::Cp1251ToUtf8(strkey::KeyName(KeyCodes[p][i])));
  }
  ModelList->Select(FindModel(ModelNames[p]));
  SelectModel();
  if (PadList) PadList->Select(SeatPads[p]);
}

void TMainForm::SelectModel() {
  ModelNames[CurrentPlayer()] = ModelList->Text();
  if (Preview == nullptr) return;
  if (PreviewTimer) PreviewTimer->SetEnabled(false);
  Preview->LoadModel(ModelNames[CurrentPlayer()]);
  if (PreviewTimer) PreviewTimer->SetEnabled(true);
}

void TMainForm::NormaliseTimeText() {
  const int caret = TimeLimitEdit->CaretPosition();
  const std::string text = TimeLimitEdit->Text();
  if (text == LastTimeText) return;
  LastTimeText = RepairTimeText(text);
  TimeLimitEdit->SetText(LastTimeText);
  TimeLimitEdit->SetCaret(caret);
}

void TMainForm::ValidateFragText() {
  const int caret = FragLimitEdit->CaretPosition();
  const std::string text = FragLimitEdit->Text();
  const std::optional<std::string> accepted = CheckFragText(text);
  if (!accepted) {
    FragLimitEdit->SetText(LastFragText);
  } else if (*accepted != text) {
    FragLimitEdit->SetText(*accepted);  // the nested change accepts it
  } else {
    LastFragText = text;
  }
  FragLimitEdit->SetCaret(caret);
}

void TMainForm::CaptureKey(ctl::TEdit* field, uint16_t key) {
  const uint8_t code = static_cast<uint8_t>(key & 0xFF);
  const std::string& name = strkey::KeyName(code);
  if (name.empty()) return;
  field->SetText(platform::Cp1251ToUtf8(name));
  const int player = CurrentPlayer();
  const bool changed = KeyCodes[player][field->Action] != code;
  KeyCodes[player][field->Action] = code;
  // A key two actions share does both whenever it is pressed; that may be meant, so it is only
  // pointed out.
  const std::string others = KeyUsesOtherThan(code, player, field->Action);
  if (changed && !others.empty()) {
    const std::string text =
        Format(Tr("Key %s is already assigned: %s. Now it is also %s, and pressing it works for all of them."),
               platform::Cp1251ToUtf8(name).c_str(), others.c_str(), UseName(player, field->Action).c_str());
    platform::ShowMessageBox({"Warning", platform::Utf8ToCp1251(text), platform::MessageIcon::Warning});
  }
}

std::string TMainForm::UseName(int player, int action) {
  // The action's label without its colon, and the space some languages put before one.
  std::string label = ActionLabels()[action];
  while (!label.empty() && (label.back() == ':' || label.back() == ' ')) label.pop_back();
  return Format(Tr("Player %d"), player + 1) + " — " + label;
}

std::string TMainForm::KeyUsesOtherThan(uint8_t code, int player, int action) const {
  std::string uses;
  for (int p = 0; p < platform::kSeatCount; ++p) {
    for (int a = 0; a < platform::kControlCount; ++a) {
      if ((p == player && a == action) || KeyCodes[p][a] != code) continue;
      uses += (uses.empty() ? "" : ", ") + UseName(p, a);
    }
  }
  return uses;
}

void TMainForm::WriteResolutionAndRefresh() {
  const std::string resolutionKey = Key(platform::Setting::Resolution);
  const std::string refreshKey = Key(platform::Setting::Refresh);
  // An empty Resolution would stop the game at its display-mode switch, so with nothing chosen
  // the file keeps what it had.
  if (ResolutionList->Selected() >= 0) {
    Settings->WriteString(kSettingsSection, resolutionKey, ResolutionList->Text());
  } else if (storedResolution_) {
    Settings->WriteString(kSettingsSection, resolutionKey, *storedResolution_);
  }
  if (RefreshList->Selected() >= 0) {
    Settings->WriteString(kSettingsSection, refreshKey, RefreshList->Text());
  } else if (ResolutionList->Selected() >= 0 && DriverRateOnly()) {
    // The chosen resolution has only the driver's default rate; a rate kept from another
    // resolution could name a mode that does not exist.
    Settings->WriteString(kSettingsSection, refreshKey, "0");
  } else if (storedRefresh_) {
    Settings->WriteString(kSettingsSection, refreshKey, *storedRefresh_);
  }
}

void TMainForm::SaveSettings() {
  // A file that cannot be written has been reported; the window stays open so nothing typed is lost.
  if (WriteSettings()) close();
}

void TMainForm::BuildPlayDialog(const std::string& address) {
  PlayDialog = new QDialog(this);
  PlayDialog->setWindowTitle(QString::fromUtf8(Tr("Play")));
  auto* layout = new QVBoxLayout(PlayDialog);
  PlayHere = new QRadioButton(QString::fromUtf8(Tr("Here, at this computer")), PlayDialog);
  PlayHost = new QRadioButton(QString::fromUtf8(Tr("Host a network game")), PlayDialog);
  PlayJoin = new QRadioButton(QString::fromUtf8(Tr("Join the game at:")), PlayDialog);
  AddressEdit = new QLineEdit(QString::fromStdString(address), PlayDialog);
  AddressEdit->setPlaceholderText(QString::fromUtf8(Tr("address[:port]")));
  PlayHere->setChecked(true);
  for (QWidget* w : std::initializer_list<QWidget*>{PlayHere, PlayHost, PlayJoin, AddressEdit}) layout->addWidget(w);
  auto* buttons = new QDialogButtonBox(PlayDialog);
  PlayStart = buttons->addButton(QString::fromUtf8(Tr("Play")), QDialogButtonBox::AcceptRole);
  buttons->addButton(QString::fromUtf8(Tr("Cancel")), QDialogButtonBox::RejectRole);
  layout->addWidget(buttons);
  auto follow = [this] { AddressEdit->setEnabled(PlayJoin->isChecked()); };
  follow();
  QObject::connect(PlayJoin, &QRadioButton::toggled, PlayDialog, follow);
  QObject::connect(buttons, &QDialogButtonBox::accepted, PlayDialog, [this] { SaveAndPlay(); });
  QObject::connect(buttons, &QDialogButtonBox::rejected, PlayDialog, &QDialog::reject);
}

void TMainForm::OpenPlayDialog() {
  PlayDialog->open();
}

void TMainForm::SaveAndPlay() {
  std::vector<std::string> arguments;
  if (PlayHost->isChecked()) arguments = {"--host"};
  if (PlayJoin->isChecked()) {
    // The game checks the address; it goes to it as one argument, never through a shell.
    const QString address = AddressEdit->text().trimmed();
    if (address.isEmpty()) {
      AddressEdit->setFocus();
      return;
    }
    arguments = {"--join", address.toStdString()};
  }
  if (!WriteSettings()) return;
  const bool started = options_.startGame ? options_.startGame(arguments) : StartGameBeside(arguments);
  if (!started) {
    platform::ShowMessageBox(
        {"Kestrix", platform::Utf8ToCp1251(Tr("The game could not be started.")), platform::MessageIcon::Error});
    return;
  }
  PlayDialog->accept();
  close();
}

bool TMainForm::WriteSettings() {
  if (!Settings) return false;
  if (AddressEdit && !AddressEdit->text().trimmed().isEmpty()) {
    Settings->WriteString(kNetworkSection, "Address", AddressEdit->text().trimmed().toStdString());
  }
  for (int seat = 0; seat < platform::kSeatCount; ++seat) {
    for (int c = 0; c < platform::kControlCount; ++c) {
      Settings->WriteInteger(kKeysSection, platform::KeyName(seat, c), KeyCodes[seat][c]);
    }
  }
  for (int i = 0; i < platform::kSeatCount; ++i) {
    Settings->WriteString(kSettingsSection, Key(platform::ModelSetting(i)), ModelNames[i]);
  }
  Settings->WriteString(kSettingsSection, Key(platform::Setting::Display),
                        std::string(platform::DisplayWayName(ChosenDisplayWay())));
  // Greyed lists are written as they show: what they hold is kept for a return to full screen.
  WriteResolutionAndRefresh();
  for (int i = 0; i < platform::kSeatCount; ++i) {
    Settings->WriteString(kSettingsSection, Key(platform::PlayerSetting(i)), NameEdits[i]->Text());
  }
  Settings->WriteString(kSettingsSection, Key(platform::Setting::FragLimit), FragLimitEdit->Text());
  Settings->WriteBool(kSettingsSection, Key(platform::Setting::VSync), VSyncBox->Checked());
  Settings->WriteBool(kSettingsSection, Key(platform::Setting::ShowFPS), ShowFpsBox->Checked());
  Settings->WriteBool(kSettingsSection, Key(platform::Setting::UseMouse), UseMouseBox->Checked());
  Settings->WriteBool(kSettingsSection, Key(platform::Setting::UseJoystick), UseJoystickBox->Checked());
  Settings->WriteInteger(kSettingsSection, Key(platform::Setting::Volume), VolumeBar->Position());
  const int graph = GraphLow->Checked()    ? platform::kGraphLow
                    : GraphFull->Checked() ? platform::kGraphFull
                                           : platform::kGraphMedium;
  Settings->WriteInteger(kSettingsSection, Key(platform::Setting::Graph), graph);
  Settings->WriteString(kSettingsSection, Key(platform::Setting::Language),
                        kLanguageValues[std::max(LanguageList->Selected(), 0)]);
  Settings->WriteInteger(kSettingsSection, Key(platform::Setting::TimeLimit), TimeTextValue(TimeLimitEdit->Text()));
  // A file without controllers keeps without them until a seat is given one.
  for (int i = 0; i < platform::kSeatCount; ++i) {
    const std::string key = platform::SeatPadKey(i);
    if (SeatPads[i] != 0 || Settings->HasKey(platform::kPadsSection, key)) {
      Settings->WriteInteger(platform::kPadsSection, key, SeatPads[i]);
    }
  }
  return Settings->Commit();
}

void TMainForm::PlacePreview() {
  if (Preview) Preview->PlaceBeside(frameGeometry());
}

void TMainForm::CenterWithPreview() {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (s == nullptr || !options_.withPreview) {
    CenterOnScreen();
    return;
  }
  move(WindowPositionWithPreview(frameGeometry().size(), s->availableGeometry(), TPreview::kSize) +
       (pos() - frameGeometry().topLeft()));
}

}  // namespace setup
