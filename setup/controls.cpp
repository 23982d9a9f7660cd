// controls.cpp: the control layer's Qt widgets and the events they pass on.
#include "setup/controls.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "setup/strkey.h"

namespace ctl {
namespace {

// The explicit byte count means the conversion reads exactly size() bytes, zero bytes included.
QString ToQt(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }
std::string FromQt(const QString& text) { return text.toUtf8().toStdString(); }

// The font goes on before the geometry is set; show() is needed because a child created after its
// parent is visible would otherwise stay hidden.
void Place(QWidget* widget, int left, int top, int width, int height) {
  ApplyControlFont(widget);
  widget->setGeometry(left, top, width, height);
  widget->show();
}

// The system keeps Alt, F10 and whatever is released while Alt is held for its menus; those never
// reach a field's key-release handler.
bool IsSystemKey(const QKeyEvent* event) {
  const int key = event->key();
  // Any key released with Alt held counts as a system key, so Alt+A is not reported either.
  return key == Qt::Key_Alt || key == Qt::Key_AltGr || key == Qt::Key_F10 ||
         (event->modifiers() & Qt::AltModifier);
}

// A line edit that reports released keys to its TEdit as the one-byte codes
// strkey::VirtualKeyFromQt gives.
class KeyEdit : public QLineEdit {
 public:
  KeyEdit(QWidget* parent, TEdit* owner) : QLineEdit(parent), owner_(owner) {}

 protected:
  void keyReleaseEvent(QKeyEvent* event) override {
    // The base handler runs first, so the field's own editing is kept whether or not the release
    // is reported.
    QLineEdit::keyReleaseEvent(event);
    // Auto-repeat releases are skipped so a held key reports once, and system keys are skipped so
    // a binding never rests on a release the system keeps for its menus.
    if (event->isAutoRepeat() || IsSystemKey(event) || !owner_->OnKeyUp) return;
    const strkey::QtKeyEvent key{event->key(), (event->modifiers() & Qt::KeypadModifier) != 0,
                                 event->nativeScanCode()};
    const uint8_t code = strkey::VirtualKeyFromQt(key);
    // A code of 0 is taken as a key with no code, and nothing is reported.
    if (code != 0) owner_->OnKeyUp(code);
  }
  // The Menu key is one a player may bind, so here it does not open the field's menu (its
  // release would go to the menu and never be bound); the mouse still opens it.
  void contextMenuEvent(QContextMenuEvent* event) override {
    if (event->reason() == QContextMenuEvent::Keyboard) {
      event->accept();
      return;
    }
    QLineEdit::contextMenuEvent(event);
  }

 private:
  // Not owned: the TEdit that created this field, whose OnKeyUp is checked on every release
  // because it may be set or cleared later.
  TEdit* owner_;
};

}  // namespace

void ApplyControlFont(QWidget* widget) {
  // Where the Windows face is missing, Liberation Sans keeps Arial's widths, which are close to
  // it, so the captions fit the fixed control sizes.
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
  // A pixel size rather than points keeps the captions in step with the controls' pixel geometry
  // on any screen density.
  font.setPixelSize(11);
  widget->setFont(font);
}

// --- TForm -------------------------------------------------------------------------------------

TForm::TForm() {
  // CustomizeWindowHint drops Qt's default decorations, so only the listed ones appear: title,
  // system menu, minimize and close, with no maximize button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  ApplyControlFont(this);
}

void TForm::SetCaption(const std::string& caption) { setWindowTitle(ToQt(caption)); }

// setFixedSize pins both minimum and maximum, so the user cannot resize the form.
void TForm::SetClientSize(int width, int height) { setFixedSize(width, height); }

void TForm::CenterOnScreen() {
  // A form not yet on a screen falls back to the primary one; with no screen at all the form stays
  // where it is.
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (s == nullptr) return;
  const QRect area = s->availableGeometry();
  // With an available area at 0,0 of 1920 by 1040 and a 400 by 300 form, the form moves to 760,
  // 370.
  move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void TForm::closeEvent(QCloseEvent* event) {
  if (OnClose) OnClose();
  // Accepted after OnClose in every case, so the handler cannot keep the form open.
  event->accept();
}

// Moves, resizes, shows and hides all funnel into this one callback, each after Qt's own handling.
void TForm::PlacementChanged() {
  if (OnPlacementChanged) OnPlacementChanged();
}

void TForm::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  PlacementChanged();
}

void TForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlacementChanged();
}

void TForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  PlacementChanged();
}

void TForm::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  PlacementChanged();
}

// Returning false keeps Tab and Shift+Tab from moving the focus between the controls.
bool TForm::focusNextPrevChild(bool) { return false; }

// --- Simple controls ---------------------------------------------------------------------------

TLabel::TLabel(TForm* form, const std::string& caption, int left, int top, int width, int height, TAlign align)
    : label_(new QLabel(ToQt(caption), form)) {
  // Any alignment other than Left or Center is right-aligned; the text always sits at the top.
  const Qt::Alignment h = align == TAlign::Left     ? Qt::AlignLeft
                          : align == TAlign::Center ? Qt::AlignHCenter
                                                    : Qt::AlignRight;
  label_->setAlignment(h | Qt::AlignTop);
  Place(label_, left, top, width, height);
}

TEdit::TEdit(TForm* form, const std::string& text, int left, int top, int width, int height)
    : edit_(new KeyEdit(form, this)) {
  // The text is in place before the change handler can be attached, so creating a field raises no
  // change: a stored value stays as read until the user edits it.
  edit_->setText(ToQt(text));
  // The caret goes to the start so a long value shows its beginning.
  edit_->setCursorPosition(0);
  Place(edit_, left, top, width, height);
  // textChanged also fires on SetText, so changes made by the program raise OnChange too; with
  // edit_ as context the connection ends with the widget.
  QObject::connect(edit_, &QLineEdit::textChanged, edit_, [this] {
    if (OnChange) OnChange();
  });
}

std::string TEdit::Text() const { return FromQt(edit_->text()); }

void TEdit::SetText(const std::string& text) { edit_->setText(ToQt(text)); }

int TEdit::CaretPosition() const {
  // With a selection, its start counts as the caret, whichever end the cursor is at.
  return edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
}

void TEdit::SetCaret(int position) {
  const int length = static_cast<int>(edit_->text().size());
  // Clamped to the text's length in UTF-16 units: for "abc", 7 gives 3 and -2 gives 0.
  edit_->setCursorPosition(position < 0 ? 0 : position > length ? length : position);
}

TButton::TButton(TForm* form, const std::string& caption, int left, int top, int width, int height, bool isDefault)
    : button_(new QPushButton(ToQt(caption), form)) {
  // Only the look: the window does no dialog-key processing, so Enter does not press it.
  button_->setDefault(isDefault);
  // Auto-default off keeps a button that gains the focus from taking over the default look.
  button_->setAutoDefault(false);
  Place(button_, left, top, width, height);
  QObject::connect(button_, &QPushButton::clicked, button_, [this] {
    if (OnClick) OnClick();
  });
}

TCheckBox::TCheckBox(TForm* form, const std::string& caption, int left, int top, int width, int height, bool checked)
    : box_(new QCheckBox(ToQt(caption), form)) {
  box_->setChecked(checked);
  Place(box_, left, top, width, height);
}

bool TCheckBox::Checked() const { return box_->isChecked(); }

TRadioButton::TRadioButton(TForm* form, const std::string& caption, int left, int top, int width, int height)
    : button_(new QRadioButton(ToQt(caption), form)) {
  Place(button_, left, top, width, height);
}

bool TRadioButton::Checked() const { return button_->isChecked(); }

void TRadioButton::SetChecked(bool checked) { button_->setChecked(checked); }

// --- TComboBox ---------------------------------------------------------------------------------

TComboBox::TComboBox(TForm* form, int left, int top, int width, int height) : combo_(new QComboBox(form)) {
  combo_->setEditable(false);
  combo_->setInsertPolicy(QComboBox::InsertAtBottom);
  Place(combo_, left, top, width, height);
  // activated fires only on the user's choice, so Select raises no OnSelect.
  QObject::connect(combo_, &QComboBox::activated, combo_, [this] {
    if (OnSelect) OnSelect();
  });
}

void TComboBox::Add(const std::string& text) { combo_->addItem(ToQt(text)); }
void TComboBox::Clear() { combo_->clear(); }
int TComboBox::Count() const { return combo_->count(); }
std::string TComboBox::Item(int index) const { return FromQt(combo_->itemText(index)); }
// An index out of range, e.g. 3 with three items, clears the selection to -1.
void TComboBox::Select(int index) { combo_->setCurrentIndex(index < 0 || index >= Count() ? -1 : index); }
int TComboBox::Selected() const { return combo_->currentIndex(); }
// With nothing selected the text is empty rather than whatever the box shows.
std::string TComboBox::Text() const { return Selected() < 0 ? std::string() : FromQt(combo_->currentText()); }
void TComboBox::SetEnabled(bool enabled) { combo_->setEnabled(enabled); }
bool TComboBox::Enabled() const { return combo_->isEnabled(); }

// --- TTrackBar, TUpDown, TTimer ----------------------------------------------------------------

TTrackBar::TTrackBar(TForm* form, int left, int top, int width, int height, int minimum, int maximum)
    : slider_(new QSlider(Qt::Horizontal, form)) {
  slider_->setRange(minimum, maximum);
  slider_->setTickPosition(QSlider::NoTicks);
  Place(slider_, left, top, width, height);
}

int TTrackBar::Position() const { return slider_->value(); }
void TTrackBar::SetPosition(int position) { slider_->setValue(position); }

TUpDown::TUpDown(TForm* form, TEdit* buddy, int left, int top, int width, int height, int minimum, int maximum)
    : box_(new QWidget(form)), buddy_(buddy), minimum_(minimum), maximum_(maximum) {
  // The two arrow buttons stack with no margins or gaps, filling the box.
  auto* layout = new QVBoxLayout(box_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  const struct {
    Qt::ArrowType arrow;
    int delta;
  } arrows[] = {{Qt::UpArrow, 1}, {Qt::DownArrow, -1}};
  for (const auto& a : arrows) {
    auto* button = new QToolButton(box_);
    button->setArrowType(a.arrow);
    // Holding a button repeats its clicks; no focus keeps the caret in the buddy field; the
    // ignored size policy lets the two buttons split the box's height evenly whatever their size
    // hints.
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(button);
    // Copied per button so each lambda keeps its own step of +1 or -1.
    const int delta = a.delta;
    QObject::connect(button, &QToolButton::clicked, box_, [this, delta] { Step(delta); });
  }
  Place(box_, left, top, width, height);
}

void TUpDown::Step(int delta) {
  // The field may have been typed into since the last click: step from what it shows.
  bool ok = false;
  const int shown = QString::fromStdString(buddy_->Text()).toInt(&ok);
  // Text that does not parse, e.g. "abc", leaves the last position in place.
  if (ok) position_ = shown;
  position_ += delta;
  if (position_ < minimum_) position_ = minimum_;
  // Clamped after the step: with range 0..10, a field showing 25 gives 24 on the down arrow and
  // then 10.
  if (position_ > maximum_) position_ = maximum_;
  // The result is written back every time, which also raises the buddy's OnChange.
  buddy_->SetText(std::to_string(position_));
}

// The QTimer belongs to owner and does not tick until SetEnabled(true).
TTimer::TTimer(QObject* owner, int intervalMs) : timer_(new QTimer(owner)) {
  timer_->setInterval(intervalMs);
  // A precise timer keeps the interval to the millisecond instead of letting Qt coarsen it.
  timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer_, &QTimer::timeout, timer_, [this] {
    if (OnTick) OnTick();
  });
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled) {
    // start() on a running timer restarts it, so enabling it again begins a full interval anew.
    timer_->start();
  } else {
    timer_->stop();
  }
}

bool TTimer::Enabled() const { return timer_->isActive(); }

}  // namespace ctl
