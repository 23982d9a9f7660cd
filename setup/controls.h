// controls.h: the settings window's thin layer of controls over Qt Widgets.
//
// Each control is a plain object that the form owns, placed in pixels in the form's client area,
// with its events as callbacks. Texts are UTF-8. Handlers run on the GUI thread, and a change made
// by the program raises the same change event as one made by the user, nested inside the call that
// made it (the two limit fields rely on that).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QCheckBox;
class QRadioButton;
class QComboBox;
class QSlider;
class QTimer;

namespace ctl {

// The font every control uses.
void ApplyControlFont(QWidget* widget);

// The top-level window: fixed client size, centred, with caption, system menu and minimise box.
class TForm : public QWidget {
 public:
  TForm();
  void SetCaption(const std::string& caption);
  // Fixes the client area to this size: the window cannot be sized or maximised.
  void SetClientSize(int width, int height);
  void CenterOnScreen();

  // The window is asked to close (close box, Alt+F4, or Close()). Closing always proceeds.
  std::function<void()> OnClose;
  // The window's position, size, frame or visibility changed.
  std::function<void()> OnPlacementChanged;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // The window does no dialog navigation: Tab stays in the field that has it.
  bool focusNextPrevChild(bool next) override;

 private:
  void PlacementChanged();
};

enum class TAlign { Left, Center, Right };

class TLabel {
 public:
  TLabel(TForm* form, const std::string& caption, int left, int top, int width, int height, TAlign align);
  QLabel* Widget() const { return label_; }

 private:
  QLabel* label_;
};

// A single-line text field. Key releases reach OnKeyUp as Windows virtual-key codes, except for
// those the system keeps for itself (Alt, F10 and anything released while Alt is held) and
// auto-repeats.
class TEdit {
 public:
  TEdit(TForm* form, const std::string& text, int left, int top, int width, int height);
  std::string Text() const;
  void SetText(const std::string& text);
  // The caret: the start of the selection when there is one.
  int CaretPosition() const;
  // An empty selection at position (clamped to the text).
  void SetCaret(int position);
  QLineEdit* Widget() const { return edit_; }

  int Action = -1;  // which of the nine key fields this is; -1 for the others
  std::function<void()> OnChange;
  std::function<void(uint16_t virtualKey)> OnKeyUp;

 private:
  QLineEdit* edit_;
};

class TButton {
 public:
  TButton(TForm* form, const std::string& caption, int left, int top, int width, int height, bool isDefault);
  QPushButton* Widget() const { return button_; }
  std::function<void()> OnClick;

 private:
  QPushButton* button_;
};

class TCheckBox {
 public:
  TCheckBox(TForm* form, const std::string& caption, int left, int top, int width, int height, bool checked);
  bool Checked() const;
  QCheckBox* Widget() const { return box_; }

 private:
  QCheckBox* box_;
};

// Radio buttons of one form form one group: checking one unchecks the others.
class TRadioButton {
 public:
  TRadioButton(TForm* form, const std::string& caption, int left, int top, int width, int height);
  bool Checked() const;
  void SetChecked(bool checked);
  QRadioButton* Widget() const { return button_; }

 private:
  QRadioButton* button_;
};

// A drop-down list without free text, entries in insertion order. OnSelect runs when the user
// chooses an entry, not when the program selects one.
class TComboBox {
 public:
  TComboBox(TForm* form, int left, int top, int width, int height);
  void Add(const std::string& text);
  void Clear();
  int Count() const;
  std::string Item(int index) const;
  // -1 selects nothing.
  void Select(int index);
  int Selected() const;
  // Empty when nothing is selected.
  std::string Text() const;
  void SetEnabled(bool enabled);
  bool Enabled() const;
  QComboBox* Widget() const { return combo_; }

  std::function<void()> OnSelect;

 private:
  QComboBox* combo_;
};

// A horizontal track bar without tick marks; the position is kept within the range.
class TTrackBar {
 public:
  TTrackBar(TForm* form, int left, int top, int width, int height, int minimum, int maximum);
  int Position() const;
  void SetPosition(int position);
  QSlider* Widget() const { return slider_; }

 private:
  QSlider* slider_;
};

// Up and down arrows attached to a text field: a click steps the field's number by one within the
// range and writes it back as plain decimal digits.
class TUpDown {
 public:
  TUpDown(TForm* form, TEdit* buddy, int left, int top, int width, int height, int minimum, int maximum);
  void Step(int delta);
  QWidget* Widget() const { return box_; }

 private:
  QWidget* box_;
  TEdit* buddy_;
  int minimum_, maximum_;
  int position_ = 0;
};

class TTimer {
 public:
  TTimer(QObject* owner, int intervalMs);
  void SetEnabled(bool enabled);
  bool Enabled() const;
  std::function<void()> OnTick;

 private:
  QTimer* timer_;
};

}  // namespace ctl
