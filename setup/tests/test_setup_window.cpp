// test_setup_window.cpp: the settings window driven as a person drives it (Qt's offscreen
// platform, no preview), checked through what it shows, in which language, and the file it writes.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <SDL.h>

#include <QtTest>

#include <cstdlib>
#include <memory>

#include "platform/ini_file.h"
#include "platform/language.h"
#include "platform/message_box.h"
#include "platform/system.h"
#include "platform/text_codec.h"
#include "setup/limit_text.h"
#include "setup/mform.h"
#include "setup/preview.h"
#include "setup/startup.h"
#include "setup/strkey.h"
#include "setup/tests/fixture.h"
#include "tests/support/virtual_pad.h"

using setup::TMainForm;
using setup_test::GameFolder;
using setup_test::Lines;

namespace {

// A display with more modes than any real one needs: small modes and a rate of 1 are refused, two
// rates of 800x600, and a resolution whose only rate is the driver's default.
std::vector<platform::DisplayMode> TestModes() {
  return {{1280, 1024, 0}, {1024, 768, 60}, {1024, 768, 75}, {800, 600, 75}, {800, 600, 60},
          {800, 600, 75}, {640, 480, 60}, {1152, 864, 1}, {800, 480, 60}, {1024, 768, 60}};
}

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// The user picks an entry from the open list: the selection changes and the list reports the
// choice, as a click on the entry does.
void Choose(ctl::TComboBox& list, int index) {
  list.Widget()->setCurrentIndex(index);
  emit list.Widget()->activated(index);
}

// Replaces the whole text at once, as pasting over a full selection does.
void PasteOver(ctl::TEdit& field, const QString& text) {
  QLineEdit* edit = field.Widget();
  edit->setFocus();
  QApplication::clipboard()->setText(text);
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

void ClickOk(TMainForm& form) { QTest::mouseClick(form.OkButton->Widget(), Qt::LeftButton); }

// Which of the display's two lists can be used, as a person sees them: "resolution on, refresh off".
QString DisplayListsEnabled(const TMainForm& form) {
  return QString("resolution %1, refresh %2")
      .arg(form.ResolutionList->Enabled() ? "on" : "off", form.RefreshList->Enabled() ? "on" : "off");
}


const std::vector<std::string> kDefaultKeyLines = {
    "[Keys]", "1u=87", "1d=83", "1f=32", "1s=20", "1g=81", "1r=69", "1j=90", "1t=88", "1m=67",
    "2u=38", "2d=40", "2f=16", "2s=39", "2g=17", "2r=46", "2j=35", "2t=34", "2m=93",
    "3u=57", "3d=79", "3f=48", "3s=75", "3g=56", "3r=73", "3j=45", "3t=80", "3m=76",
    "4u=104", "4d=101", "4f=96", "4s=111", "4g=105", "4r=103", "4j=102", "4t=100", "4m=110"};

// The window as the program opens it: in the language its settings file and the environment
// choose, from the catalogs the build made.
class Window {
 public:
  explicit Window(const GameFolder& folder)
      : language(setup::UseLanguageOfSettings(folder.SettingsPath(), KX_LOCALE_DIR)),
        form(setup::TMainFormOptions{folder.SettingsPath(), &TestModes, false, {}}) {
    form.OnClosed = [this] { ++closed; };
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
  }
  platform::Language language;
  TMainForm form;
  int closed = 0;
};

// The environment of a session that sets only `assignments` ("LANG=ru_RU.UTF-8 LC_ALL=C", or
// nothing) of the variables gettext reads for the language.
void SetLanguageEnvironment(const QString& assignments) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) unsetenv(name);
  for (const QString& assignment : assignments.split(' ', Qt::SkipEmptyParts)) {
    const qsizetype equals = assignment.indexOf('=');
    setenv(assignment.left(equals).toUtf8().constData(), assignment.mid(equals + 1).toUtf8().constData(), 1);
  }
}

// What the window shows in words, in a fixed order: the labels, the lamps and the first one's tip,
// the buttons and boxes, the entries the program writes in its lists, and the language and display
// lists' tips.
std::vector<QString> WindowWords(const TMainForm& f) {
  std::vector<QString> words;
  for (const auto& label : f.Labels) words.push_back(label->Widget()->text());
  for (const auto& lamp : f.PadLamps) words.push_back(lamp->Widget()->text());
  words.push_back(f.PadLamps[0]->Widget()->toolTip());
  for (const QAbstractButton* button : std::initializer_list<QAbstractButton*>{
           f.OkButton->Widget(), f.CancelButton->Widget(), f.PlayButton->Widget(), f.VSyncBox->Widget(), f.ShowFpsBox->Widget(),
           f.UseMouseBox->Widget(), f.UseJoystickBox->Widget(), f.GraphLow->Widget(), f.GraphMedium->Widget(),
           f.GraphFull->Widget()}) {
    words.push_back(button->text());
  }
  for (const ctl::TComboBox* list : {f.PlayerList.get(), f.PadList.get(), f.LanguageList.get(), f.DisplayList.get()}) {
    for (int i = 0; i < list->Count(); ++i) words.push_back(Q(list->Item(i)));
  }
  words.push_back(f.LanguageList->Widget()->toolTip());
  words.push_back(f.DisplayList->Widget()->toolTip());
  return words;
}

// The same words in English and in Russian; the Russian is the program's own, as it has always read.
const std::pair<const char*, const char*> kWindowWords[] = {
    {"Player:", "Игрок:"}, {"Resolution:", "Разрешение:"}, {"Refresh (Hz):", "Частота (Гц):"},
    {"Time limit:", "Time limit:"}, {"Frag limit:", "Frag limit:"}, {"Volume:", "Громкость:"},
    {"Graphics:", "Графика:"}, {"Up:", "Вверх:"}, {"Down:", "Вниз:"}, {"Fire:", "Огонь:"}, {"Next:", "Выбор:"},
    {"Gun:", "Гашетка:"}, {"Rockets:", "Ракеты:"}, {"Sword:", "Меч:"}, {"Teleport:", "Телепорт:"},
    {"Mines:", "Мины:"}, {"Player 1:", "Игрок 1:"}, {"Player 2:", "Игрок 2:"}, {"Player 3:", "Игрок 3:"},
    {"Player 4:", "Игрок 4:"}, {"Model:", "Модель:"}, {"Display:", "Режим:"}, {"Language:", "Язык:"},
    {"Gamepad:", "Геймпад:"},
    // The seats' lamps, and the first one's tip: player 1 flies on the keyboard.
    {"Player 1", "Игрок 1"}, {"Player 2", "Игрок 2"}, {"Player 3", "Игрок 3"}, {"Player 4", "Игрок 4"},
    {"Keyboard", "Клавиатура"},
    {"OK", "OK"}, {"Cancel", "Отмена"}, {"Save and play...", "Сохранить и играть..."}, {"VSync", "VSync"}, {"FPS", "FPS"}, {"Mouse", "Мышь"},
    {"Joystick", "Джойстик"}, {"Low", "Слабая"}, {"Medium", "Средняя"}, {"Full", "Полная"},
    {"Player 1", "Игрок 1"}, {"Player 2", "Игрок 2"}, {"Player 3", "Игрок 3"}, {"Player 4", "Игрок 4"},
    {"Keyboard", "Клавиатура"}, {"Gamepad 1 (not connected)", "Геймпад 1 (не подключён)"},
    {"Gamepad 2 (not connected)", "Геймпад 2 (не подключён)"},
    {"Gamepad 3 (not connected)", "Геймпад 3 (не подключён)"},
    {"Gamepad 4 (not connected)", "Геймпад 4 (не подключён)"},
    // Each language is named in its own words, whatever the window speaks.
    {"System", "Как в ОС"}, {"English", "English"}, {"Русский", "Русский"},
    {"Full screen", "Полный экран"}, {"Desktop", "Рабочий стол"}, {"Window", "Окно"},
    {"Takes effect the next time the game or this program starts.",
     "Вступит в силу при следующем запуске игры или этой программы."},
    {"Full screen: at the resolution and refresh rate below.\n"
     "Desktop: full screen at the desktop's own resolution.\n"
     "Window: a window the size of the resolution below.",
     "Полный экран: с разрешением и частотой, выбранными ниже.\n"
     "Рабочий стол: во весь экран с разрешением рабочего стола.\n"
     "Окно: окно размером с разрешение, выбранное ниже."},
};

// One text a control shows, with the room the control's style leaves it (in the window's
// coordinates) and where it is drawn there.
struct PlacedText {
  QString text;
  const QWidget* control;
  QRect room, drawn;
};

std::vector<PlacedText> PlacedTexts(const TMainForm& form) {
  std::vector<PlacedText> texts;
  auto place = [&](const QString& text, const QWidget* control, QRect room, Qt::Alignment align) {
    const QFontMetrics metrics = control->fontMetrics();
    room.translate(control->pos());
    const QSize size(metrics.horizontalAdvance(text), metrics.height());
    texts.push_back({text, control, room, QStyle::alignedRect(Qt::LeftToRight, align, size, room)});
  };
  for (const QWidget* control : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!control->isVisible()) continue;
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
      place(label->text(), label, label->contentsRect(), label->alignment());
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
      QStyleOptionButton option;
      option.initFrom(button);
      option.text = button->text();
      // A push button centres its words; a box and a radio button put them after their mark.
      QStyle::SubElement contents = QStyle::SE_RadioButtonContents;
      Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
      if (qobject_cast<const QPushButton*>(button) != nullptr) {
        contents = QStyle::SE_PushButtonContents;
        align = Qt::AlignCenter;
      } else if (qobject_cast<const QCheckBox*>(button) != nullptr) {
        contents = QStyle::SE_CheckBoxContents;
      }
      place(button->text(), button, button->style()->subElementRect(contents, &option, button), align);
    } else if (const auto* list = qobject_cast<const QComboBox*>(control)) {
      // Every entry the program writes itself; the lists of modes and models hold what the
      // display and the files say.
      if (list != form.PlayerList->Widget() && list != form.PadList->Widget() && list != form.LanguageList->Widget() &&
          list != form.DisplayList->Widget()) {
        continue;
      }
      QStyleOptionComboBox option;
      option.initFrom(list);
      option.frame = list->hasFrame();
      // The style draws the entry one pixel in from each side of its field.
      const QRect field = list->style()
                              ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list)
                              .adjusted(1, 0, -1, 0);
      for (int i = 0; i < list->count(); ++i) place(list->itemText(i), list, field, Qt::AlignLeft | Qt::AlignVCenter);
    }
  }
  return texts;
}

QString Describe(const PlacedText& t) {
  return QString("\"%1\" (%2 x %3) in %4,%5 %6 x %7")
      .arg(t.text)
      .arg(t.drawn.width())
      .arg(t.drawn.height())
      .arg(t.room.x())
      .arg(t.room.y())
      .arg(t.room.width())
      .arg(t.room.height());
}

std::vector<std::string> KeyFieldTexts(const TMainForm& form) {
  std::vector<std::string> texts;
  for (const auto& field : form.KeyEdits) texts.push_back(field->Text());
  return texts;
}

}  // namespace

class SetupWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // A session that names no language: the window speaks its own English unless a test says
    // otherwise.
    SetLanguageEnvironment("");
    folder_ = std::make_unique<GameFolder>();
    for (const char* name : {"Kestrix.ini", "Vireo.ini", "Alpha.INI", "Alpha.3ds", "notes.txt"}) {
      folder_->Write(std::string("base/mesh/") + name, "[Main]\n");
    }
    boxes_.clear();
    icons_.clear();
    platform::SetMessageBoxSink([this](const platform::MessageBoxRequest& r) {
      boxes_.push_back(r.text);
      icons_.push_back(r.icon);
    });
  }
  void cleanup() {
    platform::SetMessageBoxSink({});
    folder_.reset();
  }

  // "Save and play" saves the settings and starts the game here, as a network game's host, or
  // joining the address typed: the address goes to the game as one argument, whatever it holds.
  void saveAndPlayStartsTheGameAsTheNetworkChoiceSays() {
    struct Case {
      int choice;
      const char* address;
      std::vector<std::string> arguments;
      bool can_start;
      bool closes;
    } cases[] = {
        {0, "", {}, true, true},
        {1, "", {"--host"}, true, true},
        {2, "  192.168.1.20:47300 ", {"--join", "192.168.1.20:47300"}, true, true},
        {2, "game.example; rm -rf ~", {"--join", "game.example; rm -rf ~"}, true, true},
        {2, "   ", {}, true, false},  // nothing to join: nothing starts and the window stays
        {1, "", {"--host"}, false, false},  // the game cannot be started: a box, and the window stays
    };
    for (const Case& c : cases) {
      std::vector<std::vector<std::string>> started;
      setup::TMainFormOptions options{folder_->SettingsPath(), &TestModes, false, {}, {}};
      options.startGame = [&](const std::vector<std::string>& arguments) {
        started.push_back(arguments);
        return c.can_start;
      };
      TMainForm form(options);
      int closed = 0;
      form.OnClosed = [&closed] { ++closed; };
      form.show();
      boxes_.clear();
      QTest::mouseClick(form.PlayButton->Widget(), Qt::LeftButton);
      QVERIFY(form.PlayDialog->isVisible());
      QTest::mouseClick(c.choice == 0 ? form.PlayHere : c.choice == 1 ? form.PlayHost : form.PlayJoin, Qt::LeftButton);
      QCOMPARE(form.AddressEdit->isEnabled(), c.choice == 2);
      form.AddressEdit->setText(QString::fromUtf8(c.address));
      QTest::mouseClick(form.PlayStart, Qt::LeftButton);
      QCOMPARE(closed, c.closes ? 1 : 0);
      if (std::string(c.address).find_first_not_of(' ') == std::string::npos && c.choice == 2) {
        QVERIFY(started.empty());
        continue;
      }
      QCOMPARE(started.size(), size_t{1});
      QVERIFY(started[0] == c.arguments);
      QCOMPARE(boxes_.size(), c.can_start ? size_t{0} : size_t{1});
      // The settings went to the file first, so the game plays with them.
      QVERIFY(folder_->Read("Kestrix.ini").find("Player1=KaRaBuZ") != std::string::npos);
    }
    // The last address joined is offered again.
    setup::TMainFormOptions options{folder_->SettingsPath(), &TestModes, false, {}, {}};
    TMainForm again(options);
    QCOMPARE(again.AddressEdit->text(), QString("game.example; rm -rf ~"));
  }

  void firstStartShowsDefaultsAndOkWritesThemInOrder() {
    Window w(*folder_);
    TMainForm& f = w.form;
    QCOMPARE(f.windowTitle(), QString("Configurer by Quillbyte&Tessaloom"));
    QCOMPARE(f.size(), QSize(475, 278));
    QCOMPARE(f.TimeLimitEdit->Text(), "00:10:00");
    QCOMPARE(f.FragLimitEdit->Text(), "300");
    QCOMPARE(f.NameEdits[0]->Text(), "KaRaBuZ");
    QCOMPARE(f.NameEdits[3]->Text(), "Tesseract");
    QVERIFY(!f.VSyncBox->Checked() && !f.ShowFpsBox->Checked() && !f.UseMouseBox->Checked() &&
            !f.UseJoystickBox->Checked());
    QCOMPARE(f.VolumeBar->Position(), 80);
    QVERIFY(f.GraphMedium->Checked() && !f.GraphLow->Checked() && !f.GraphFull->Checked());
    QCOMPARE(KeyFieldTexts(f), (std::vector<std::string>{"W", "S", "SPACE", "CAPS LOCK", "Q", "E", "Z", "X", "C"}));
    // The list holds the description files of any case, in name order; "kestrix" finds "Kestrix".
    QCOMPARE(f.ModelList->Count(), 3);
    QCOMPARE(f.ModelList->Item(0), "Alpha");
    QCOMPARE(f.ModelList->Text(), "Kestrix");
    // 640x480 is never offered, so nothing is selected.
    QCOMPARE(f.ResolutionList->Selected(), -1);
    QCOMPARE(f.RefreshList->Count(), 0);

    ClickOk(f);
    QCOMPARE(w.closed, 1);
    QVERIFY(!f.isVisible());
    // Nothing chosen for the display and nothing stored: Resolution and Refresh stay out of the
    // file, where empty values would stop the game at its display-mode switch.
    std::vector<std::string> expected = kDefaultKeyLines;
    for (const char* line : {"", "[Settings]", "Model1=Kestrix", "Model2=kestrix", "Model3=kestrix",
                             "Model4=kestrix", "Display=fullscreen", "Player1=KaRaBuZ", "Player2=VeLmOrT",
                             "Player3=Quaver", "Player4=Tesseract", "FragLimit=300", "VSync=0", "ShowFPS=0",
                             "UseMouse=0", "UseJoystick=0", "Volume=80", "Graph=1", "Language=auto",
                             "TimeLimit=60000"}) {
      expected.push_back(line);
    }
    QCOMPARE(Lines(folder_->Read("Kestrix.ini")), expected);
  }

  void storedValuesAreShownAndWrittenBackRepaired() {
    // Windows-1251 bytes for a Cyrillic name; a key code without a name; values out of range.
    const std::string pilot = platform::Utf8ToCp1251("Пилот");
    folder_->Write("kestrix.ini",
                   "; hand-edited\r\n[Settings]\r\nCollisions=1\r\nTimeLimit=60050\r\nFragLimit=abc\r\n"
                   "Volume=150\r\nGraph=5\r\nVSync=7\r\nPlayer2=" + pilot + "\r\nModel2=VIREO\r\n"
                   "Model3=Missing\r\nResolution=640x480\r\nRefresh=85\r\n[Keys]\r\n1u=112\r\n2f=0x120\r\n");
    Window w(*folder_);
    TMainForm& f = w.form;
    QCOMPARE(f.TimeLimitEdit->Text(), "00:10:00");
    QCOMPARE(f.FragLimitEdit->Text(), "300");  // not a number: as if there were none
    QCOMPARE(f.VolumeBar->Position(), 100);
    QVERIFY(!f.GraphLow->Checked() && !f.GraphMedium->Checked() && f.GraphFull->Checked());
    QVERIFY(f.VSyncBox->Checked());
    QCOMPARE(f.NameEdits[1]->Text(), "Пилот");
    QCOMPARE(f.KeyEdits[0]->Text(), "");  // 0x70 (F1) has no name
    QCOMPARE(f.KeyCodes[1][2], 0x20);       // kept modulo 256

    ClickOk(f);
    // The file found under another case is the one rewritten; nothing else appears beside it.
    QVERIFY(!folder_->Exists("Kestrix.ini"));
    const std::vector<std::string> lines = Lines(folder_->Read("kestrix.ini"));
    auto has = [&](const std::string& line) {
      return std::find(lines.begin(), lines.end(), line + "\r") != lines.end();
    };
    for (const char* line : {"; hand-edited", "Collisions=1", "TimeLimit=60000", "FragLimit=300", "Volume=100",
                             "Graph=2", "VSync=1", "Model1=Kestrix", "Model3=Missing", "Model4=kestrix",
                             "Resolution=640x480", "Refresh=85", "1u=112", "2f=32", "4m=110"}) {
      QVERIFY2(has(line), line);
    }
    // Model2 was never shown, so it keeps its stored spelling; the name goes back as the same bytes.
    QVERIFY(has("Model2=VIREO"));
    QVERIFY(has("Player2=" + pilot));
    QCOMPARE(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("TimeLimit=", 0) == 0; }), 1);
  }

  // Whatever number a file holds, the window shows one the game can play, and OK saves that.
  void storedNumbersOutOfRangeShowAsTheNearestPlayable_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("frag");
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("graph");
    QTest::addColumn<QString>("time");
    QTest::newRow("below") << "FragLimit=-3\r\nVolume=-20\r\nGraph=-1\r\nTimeLimit=-5" << "0" << 0 << 0
                           << "00:00:00";
    QTest::newRow("above") << "FragLimit=123456789012\r\nVolume=250\r\nGraph=3\r\nTimeLimit=2147483647"
                           << "9999" << 100 << 2 << "5965:13:56";
    QTest::newRow("signed") << "FragLimit=+25\r\nVolume=100\r\nGraph=0\r\nTimeLimit=0" << "25" << 100 << 0
                            << "00:00:00";
    QTest::newRow("junk") << "FragLimit=12a\r\nVolume=x\r\nGraph=\r\nTimeLimit=z" << "300" << 80 << 1
                          << "00:10:00";
  }
  void storedNumbersOutOfRangeShowAsTheNearestPlayable() {
    QFETCH(QString, stored);
    QFETCH(QString, frag);
    QFETCH(int, volume);
    QFETCH(int, graph);
    QFETCH(QString, time);
    folder_->Write("Kestrix.ini", "[Settings]\r\n" + stored.toStdString() + "\r\n");
    Window w(*folder_);
    TMainForm& f = w.form;
    QCOMPARE(f.FragLimitEdit->Text(), frag.toStdString());
    QCOMPARE(f.VolumeBar->Position(), volume);
    const int checked = f.GraphLow->Checked() ? 0 : f.GraphMedium->Checked() ? 1 : f.GraphFull->Checked() ? 2 : -1;
    QCOMPARE(checked, graph);
    QCOMPARE(f.TimeLimitEdit->Text(), time.toStdString());
    ClickOk(f);
    std::vector<std::string> lines = Lines(folder_->Read("Kestrix.ini"));
    for (std::string& line : lines) {
      if (!line.empty() && line.back() == '\r') line.pop_back();  // the file's own line ends are kept
    }
    for (const std::string& line : {"FragLimit=" + frag.toStdString(), "Volume=" + std::to_string(volume),
                                   "Graph=" + std::to_string(graph)}) {
      QVERIFY2(std::find(lines.begin(), lines.end(), line) != lines.end(), line.c_str());
    }
  }

  void timeFieldRepairsWholeTexts_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("saved");
    QTest::newRow("bounds") << "25:61:99" << "23:59:59" << 8639900;
    QTest::newRow("hours only") << "7" << "7::" << 2520000;
    QTest::newRow("letters vanish") << "abc" << "::" << 0;
    QTest::newRow("fourth part dropped") << "1:2:3:4" << "1:2:3" << 372300;
    QTest::newRow("mixed") << "1x2:3y4:5z" << "12:34:5" << 4524500;
    QTest::newRow("leading zeros kept") << "007:0:00009" << "007:0:00009" << 2520900;
  }
  void timeFieldRepairsWholeTexts() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, saved);
    Window w(*folder_);
    PasteOver(*w.form.TimeLimitEdit, typed);
    QCOMPARE(Q(w.form.TimeLimitEdit->Text()), shown);
    QCOMPARE(Q(w.form.LastTimeText), shown);
    // The caret stays where the paste left it, within the repaired text.
    QCOMPARE(w.form.TimeLimitEdit->Widget()->cursorPosition(), std::min<int>(typed.size(), shown.size()));
    ClickOk(w.form);
    const auto lines = Lines(folder_->Read("Kestrix.ini"));
    QCOMPARE(Q(lines.back()), QString("TimeLimit=%1").arg(saved));
  }

  void timeFieldRepairsAsTyped() {
    Window w(*folder_);
    QLineEdit* edit = w.form.TimeLimitEdit->Widget();
    edit->setFocus();
    // A digit typed in front of the hours makes them 500, which becomes 23; the caret stays after
    // the typed digit.
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, "5");
    QCOMPARE(edit->text(), QString("23:10:00"));
    QCOMPARE(edit->cursorPosition(), 1);
    // Typed from an empty field, key by key.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, "25:61:99");
    QCOMPARE(edit->text(), QString("23:59:59"));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QString("::"));
  }

  void negativeStoredTimeLimitStaysNoLimit() {
    folder_->Write("Kestrix.ini", "[Settings]\nTimeLimit=-100\n");
    Window w(*folder_);
    QCOMPARE(w.form.TimeLimitEdit->Text(), "00:00:00");
    ClickOk(w.form);
    QCOMPARE(Lines(folder_->Read("Kestrix.ini"))[1], "TimeLimit=0");
  }

  void fragFieldAcceptsOnlyPlainNumbers_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letters") << "abc" << "300";
    QTest::newRow("plus sign") << "+5" << "300";
    QTest::newRow("leading zeros") << "007" << "300";
    QTest::newRow("too big") << "10000" << "300";
    QTest::newRow("grouping") << "1,000" << "300";
    QTest::newRow("negative") << "-5" << "0";
    QTest::newRow("minus zero") << "-0" << "300";
    QTest::newRow("largest") << "9999" << "9999";
    QTest::newRow("zero") << "0" << "0";
  }
  void fragFieldAcceptsOnlyPlainNumbers() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    Window w(*folder_);
    PasteOver(*w.form.FragLimitEdit, typed);
    QCOMPARE(Q(w.form.FragLimitEdit->Text()), shown);
    QCOMPARE(Q(w.form.LastFragText), shown);
    ClickOk(w.form);
    const auto lines = Lines(folder_->Read("Kestrix.ini"));
    QVERIFY(std::find(lines.begin(), lines.end(), "FragLimit=" + shown.toStdString()) != lines.end());
  }

  void fragFieldRevertsToTheLastAcceptedText() {
    Window w(*folder_);
    QLineEdit* edit = w.form.FragLimitEdit->Widget();
    PasteOver(*w.form.FragLimitEdit, "42");
    PasteOver(*w.form.FragLimitEdit, "");  // an empty text is refused too
    QCOMPARE(edit->text(), QString("42"));
    // Typed at the end: 425 is fine, 4255 too, 42555 is too big and the caret stays where it was.
    edit->setCursorPosition(2);
    QTest::keyClicks(edit, "55");
    QCOMPARE(edit->text(), QString("4255"));
    QTest::keyClicks(edit, "5");
    QCOMPARE(edit->text(), QString("4255"));
    QCOMPARE(edit->cursorPosition(), 4);
    // The arrows step what the field shows and stay within 0..9999.
    const auto arrows = w.form.FragSpin->Widget()->findChildren<QToolButton*>();
    QCOMPARE(arrows.size(), 2);
    QTest::mouseClick(arrows[0], Qt::LeftButton);
    QCOMPARE(edit->text(), QString("4256"));
    PasteOver(*w.form.FragLimitEdit, "0");
    QTest::mouseClick(arrows[1], Qt::LeftButton);
    QCOMPARE(edit->text(), QString("0"));
    PasteOver(*w.form.FragLimitEdit, "9999");
    QTest::mouseClick(arrows[0], Qt::LeftButton);
    QCOMPARE(edit->text(), QString("9999"));
  }

  void keyFieldsBindTheReleasedKey_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    const int none = Qt::NoModifier;
    QTest::newRow("space") << int(Qt::Key_Space) << none << "SPACE" << 0x20;
    QTest::newRow("insert") << int(Qt::Key_Insert) << none << "INS" << 0x2D;
    QTest::newRow("keypad divide") << int(Qt::Key_Slash) << int(Qt::KeypadModifier) << "NUM /" << 0x6F;
    QTest::newRow("keypad 8") << int(Qt::Key_8) << int(Qt::KeypadModifier) << "NUM 8" << 0x68;
    QTest::newRow("letter") << int(Qt::Key_K) << none << "K" << int('K');
    QTest::newRow("tab") << int(Qt::Key_Tab) << none << "TAB" << 0x09;
    QTest::newRow("enter") << int(Qt::Key_Return) << none << "ENTER" << 0x0D;
    QTest::newRow("shift") << int(Qt::Key_Shift) << none << "SHIFT" << 0x10;
    // Ctrl+V pastes, then the last key released (Ctrl) is the one bound.
    QTest::newRow("ctrl+v") << int(Qt::Key_V) << int(Qt::ControlModifier) << "CTRL" << 0x11;
    // Keys without a name, and keys the system keeps, change nothing.
    QTest::newRow("escape") << int(Qt::Key_Escape) << none << "" << -1;
    QTest::newRow("f1") << int(Qt::Key_F1) << none << "" << -1;
    QTest::newRow("f2") << int(Qt::Key_F2) << none << "" << -1;
    QTest::newRow("pause") << int(Qt::Key_Pause) << none << "" << -1;
    QTest::newRow("alt") << int(Qt::Key_Alt) << none << "" << -1;
    QTest::newRow("alt+q") << int(Qt::Key_Q) << int(Qt::AltModifier) << "" << -1;
    QTest::newRow("f10") << int(Qt::Key_F10) << none << "" << -1;
  }
  void keyFieldsBindTheReleasedKey() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, name);
    QFETCH(int, code);
    Window w(*folder_);
    TMainForm& f = w.form;
    QLineEdit* fire = f.KeyEdits[2]->Widget();  // player 1, "Fire:", Space by default
    fire->setFocus();
    const QString before = fire->text();
    QTest::keyClick(fire, static_cast<Qt::Key>(key), static_cast<Qt::KeyboardModifiers>(modifiers));
    const int expectedCode = code < 0 ? 0x20 : code;
    if (code < 0) {
      // The field keeps whatever its own editing left in it; no name replaces it.
      QVERIFY2(fire->text().startsWith(before), qPrintable(fire->text()));
    } else {
      QCOMPARE(fire->text(), name);
    }
    QCOMPARE(int(f.KeyCodes[0][2]), expectedCode);
    QVERIFY(fire->hasFocus());  // Tab does not move on
    QVERIFY(f.isVisible());     // Enter does not press OK
    ClickOk(f);
    const auto lines = Lines(folder_->Read("Kestrix.ini"));
    QCOMPARE(Q(lines[3]), QString("1f=%1").arg(expectedCode));
  }

  // The Menu key, pressed as a keyboard sends it to the window: bound like any other key (it is
  // player 2's default for mines), and no menu opens.
  void theMenuKeyIsBoundLikeAnyOther() {
    Window w(*folder_);
    TMainForm& f = w.form;
    QLineEdit* fire = f.KeyEdits[2]->Widget();
    fire->setFocus();
    QTest::keyPress(f.windowHandle(), Qt::Key_Menu);
    // What the X11 platform adds to that press: a request from the keyboard for the focused
    // widget's context menu.
    QContextMenuEvent request(QContextMenuEvent::Keyboard, fire->rect().center(), fire->mapToGlobal(fire->rect().center()));
    QApplication::sendEvent(fire, &request);
    // The release goes where the window sends it: to an open menu, if there is one.
    QTest::keyRelease(f.windowHandle(), Qt::Key_Menu);
    QWidget* popup = QApplication::activePopupWidget();
    if (popup) popup->close();
    QVERIFY(popup == nullptr);
    QCOMPARE(fire->text(), QString("APPS"));
    QCOMPARE(int(f.KeyCodes[0][2]), 0x5D);
  }

  // Binding a key that another action of any player already has is allowed, with one warning that
  // names every use; a key of its own, or the same key again, binds without a word.
  void aKeyInUseElsewhereIsBoundWithAWarningNamingBothUses() {
    folder_->Write("Kestrix.ini", "[Settings]\nLanguage=ru\n");
    Window w(*folder_);
    TMainForm& f = w.form;
    QLineEdit* fire = f.KeyEdits[2]->Widget();  // player 1, "Огонь:"
    fire->setFocus();
    QTest::keyClick(fire, Qt::Key_W);  // player 1 climbs with W
    QCOMPARE(fire->text(), QString("W"));
    QCOMPARE(int(f.KeyCodes[0][2]), int('W'));
    QCOMPARE(boxes_.size(), size_t{1});
    QCOMPARE(icons_[0], platform::MessageIcon::Warning);
    QString text = Q(platform::Cp1251ToUtf8(boxes_[0]));
    QVERIFY2(text.contains("Клавиша W") && text.contains("Игрок 1 — Вверх") && text.contains("Игрок 1 — Огонь"),
             qPrintable(text));
    QTest::keyClick(fire, Qt::Key_W);  // the same key again
    QCOMPARE(boxes_.size(), size_t{1});
    QTest::keyClick(fire, Qt::Key_J);  // nobody's key
    QCOMPARE(boxes_.size(), size_t{1});
    // Another player's keys count too: player 4 fires with NUM 0, player 1 now takes it.
    QTest::keyClick(fire, Qt::Key_0, Qt::KeypadModifier);
    QCOMPARE(boxes_.size(), size_t{2});
    text = Q(platform::Cp1251ToUtf8(boxes_[1]));
    QVERIFY2(text.contains("Клавиша NUM 0") && text.contains("Игрок 4 — Огонь"), qPrintable(text));
    QCOMPARE(int(f.KeyCodes[0][2]), 0x60);
  }

  // --- Languages ----------------------------------------------------------------------------

  // The window's words come from the catalog of the language the settings file names, or else of
  // the one the environment gives by gettext's rule, whether or not the machine has generated that
  // locale (this one has no ru_RU).
  void theWindowSpeaksTheLanguageChosen_data() {
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("stored");  // the line in [Settings], if any
    QTest::addColumn<bool>("russian");
    QTest::newRow("LANG=en_US") << "LANG=en_US.UTF-8" << "" << false;
    QTest::newRow("LANG=ru_RU") << "LANG=ru_RU.UTF-8" << "" << true;
    QTest::newRow("auto, LC_ALL=ru_RU over LANG=en_US")
        << "LANG=en_US.UTF-8 LC_ALL=ru_RU.UTF-8" << "Language=auto" << true;
    QTest::newRow("en over LANG=ru_RU") << "LANG=ru_RU.UTF-8" << "Language=en" << false;
    QTest::newRow("ru over LANG=en_US") << "LANG=en_US.UTF-8" << "Language=ru" << true;
    QTest::newRow("RU without a locale") << "" << "Language=RU" << true;
  }
  void theWindowSpeaksTheLanguageChosen() {
    QFETCH(QString, environment);
    QFETCH(QString, stored);
    QFETCH(bool, russian);
    SetLanguageEnvironment(environment);
    folder_->Write("Kestrix.ini", "[Settings]\n" + stored.toStdString() + "\n");
    Window w(*folder_);
    TMainForm& f = w.form;
    QCOMPARE(w.language, russian ? platform::Language::Russian : platform::Language::English);
    QCOMPARE(f.windowTitle(), QString("Configurer by Quillbyte&Tessaloom"));
    const std::vector<QString> words = WindowWords(f);
    QCOMPARE(words.size(), std::size(kWindowWords));
    for (size_t i = 0; i < words.size(); ++i) {
      QCOMPARE(words[i], QString::fromUtf8(russian ? kWindowWords[i].second : kWindowWords[i].first));
    }
    // The warning about a key that is in use: player 1 fires with the key it climbs with.
    QLineEdit* fire = f.KeyEdits[2]->Widget();
    fire->setFocus();
    QTest::keyClick(fire, Qt::Key_W);
    QCOMPARE(boxes_.size(), size_t{1});
    QCOMPARE(Q(platform::Cp1251ToUtf8(boxes_[0])),
             russian ? QString("Клавиша W уже назначена: Игрок 1 — Вверх. Теперь она также Игрок 1 — Огонь, и "
                               "нажатие сработает для всех.")
                     : QString("Key W is already assigned: Player 1 — Up. Now it is also Player 1 — Fire, and "
                               "pressing it works for all of them."));
    // Qt's own buttons speak Russian too, where Qt's translations are installed (Debian's
    // qt6-translations-l10n); without them they stay in English.
    const bool qtRussian =
        russian && QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ru.qm");
    if (russian && !qtRussian) qWarning("qtbase_ru.qm is not installed: Qt's own buttons stay in English");
    QMessageBox box(QMessageBox::Warning, "Warning", "", QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), qtRussian ? QString("Отмена") : QString("Cancel"));
  }

  // The language list shows the stored choice and OK saves the one chosen; the window itself goes
  // on in the language it started in, since the programs take a new one at their next start.
  void theLanguageListShowsAndSavesTheChoice_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("shown");   // 0 the system's, 1 English, 2 Russian
    QTest::addColumn<int>("chosen");  // -1 leaves it as shown
    QTest::addColumn<QString>("saved");
    QTest::newRow("no key") << "" << 0 << -1 << "auto";
    QTest::newRow("auto, Russian chosen") << "Language=auto" << 0 << 2 << "ru";
    QTest::newRow("en, Russian chosen") << "Language=en" << 1 << 2 << "ru";
    QTest::newRow("RU, English chosen") << "Language=RU" << 2 << 1 << "en";
    QTest::newRow("ru, the system's chosen") << "Language=ru" << 2 << 0 << "auto";
    // A language the programs do not have is read as the system's, and saved as that.
    QTest::newRow("fr") << "Language=fr" << 0 << -1 << "auto";
  }
  void theLanguageListShowsAndSavesTheChoice() {
    QFETCH(QString, stored);
    QFETCH(int, shown);
    QFETCH(int, chosen);
    QFETCH(QString, saved);
    folder_->Write("Kestrix.ini", "[Settings]\n" + stored.toStdString() + "\n");
    Window w(*folder_);
    TMainForm& f = w.form;
    QCOMPARE(f.LanguageList->Selected(), shown);
    const QString before = f.Labels[0]->Widget()->text();
    if (chosen >= 0) Choose(*f.LanguageList, chosen);
    QCOMPARE(f.Labels[0]->Widget()->text(), before);
    ClickOk(f);
    QCOMPARE(w.closed, 1);
    const auto lines = Lines(folder_->Read("Kestrix.ini"));
    auto isLanguage = [](const std::string& line) { return line.rfind("Language=", 0) == 0; };
    QCOMPARE(std::count_if(lines.begin(), lines.end(), isLanguage), 1);
    QVERIFY(std::find(lines.begin(), lines.end(), "Language=" + saved.toStdString()) != lines.end());
    // What the programs make of the file is what the list showed.
    const platform::GameSettings game = platform::ReadGameSettings(platform::IniFile::Load(folder_->SettingsPath()));
    QCOMPARE(Q(game.language), saved);
  }

  // Every word of the window is shown whole in both languages: within the room its control's style
  // leaves it, inside the window and under no other control. setup_texts_fit_xvfb runs this on a
  // 640x480 screen, where the whole window must also lie on the screen.
  void everyTextIsWholeInEitherLanguage_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("English") << "Language=en";
    QTest::newRow("Russian") << "Language=ru";
  }
  void everyTextIsWholeInEitherLanguage() {
    QFETCH(QString, stored);
    folder_->Write("Kestrix.ini", "[Settings]\n" + stored.toStdString() + "\n");
    Window w(*folder_);
    const TMainForm& f = w.form;
    const QRect screen = f.screen()->availableGeometry();
    QVERIFY2(screen.contains(f.frameGeometry()),
             qPrintable(QString("window %1,%2 %3 x %4 on a screen of %5 x %6")
                            .arg(f.frameGeometry().x()).arg(f.frameGeometry().y()).arg(f.frameGeometry().width())
                            .arg(f.frameGeometry().height()).arg(screen.width()).arg(screen.height())));
    const std::vector<PlacedText> texts = PlacedTexts(f);
    // Each label and lamp, the three buttons, four boxes and three levels, and the entries of the
    // player, controller, language and display lists: none is left out of the look.
    QCOMPARE(texts.size(), f.Labels.size() + f.PadLamps.size() + 10 +
                               size_t(f.PlayerList->Count() + f.PadList->Count() + f.LanguageList->Count() +
                                      f.DisplayList->Count()));
    // Labels, check boxes and radio buttons paint nothing beyond their words (and a box's mark),
    // so another control's words may reach into them; every other control paints all its place.
    auto opaque = [](const QWidget* control) {
      return qobject_cast<const QLabel*>(control) == nullptr && qobject_cast<const QCheckBox*>(control) == nullptr &&
             qobject_cast<const QRadioButton*>(control) == nullptr;
    };
    const QList<QWidget*> controls = f.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const PlacedText& t : texts) {
      QVERIFY2(t.drawn.width() <= t.room.width() && t.drawn.height() <= t.room.height(),
               qPrintable("cut: " + Describe(t)));
      QVERIFY2(f.rect().contains(t.drawn), qPrintable("outside the window: " + Describe(t)));
      for (const QWidget* other : controls) {
        if (other == t.control || !other->isVisible() || !opaque(other)) continue;
        QVERIFY2(!t.drawn.intersects(other->geometry()),
                 qPrintable(Describe(t) + " under a " + other->metaObject()->className() + " at " +
                            QString("%1,%2").arg(other->x()).arg(other->y())));
      }
      for (const PlacedText& other : texts) {
        if (other.control == t.control) continue;
        QVERIFY2(!t.drawn.intersects(other.drawn), qPrintable(Describe(t) + " meets " + Describe(other)));
      }
    }
  }

  void messageBoxIconsFitTheirKind() {
    QCOMPARE(setup::BoxIconFor(platform::MessageIcon::Error), QMessageBox::Critical);
    QCOMPARE(setup::BoxIconFor(platform::MessageIcon::Warning), QMessageBox::Warning);
    QCOMPARE(setup::BoxIconFor(platform::MessageIcon::Information), QMessageBox::Information);
    QCOMPARE(setup::BoxIconFor(platform::MessageIcon::None), QMessageBox::NoIcon);
  }

  // Asking the display for its modes leaves the screen saver as it was; the game holds it off.
  void theScreenSaverIsLeftAlone() {
    QVERIFY(setup::StartDisplayQueries());
    QVERIFY(platform::ScreenSaverAllowed());
    platform::Shutdown();
    QVERIFY(platform::Init());
    QVERIFY(!platform::ScreenSaverAllowed());
    platform::Shutdown();
  }

  // The preview beside the window at the modes people use, wherever the window is: wholly on the
  // screen, against one of the window's sides, not over it, where the screen has room for both.
  void thePreviewStaysBesideTheWindowAndOnTheScreen_data() {
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("window");  // the window's top left; (-1, -1) for where it starts
    QTest::addColumn<QString>("side");    // where the preview goes: right, left, below, above
    const QRect small(0, 0, 640, 480), medium(0, 0, 800, 600), large(0, 0, 1920, 1080);
    QTest::newRow("640x480 at start") << small << QPoint(-1, -1) << "below";
    QTest::newRow("640x480 moved to the bottom") << small << QPoint(80, 202) << "above";
    QTest::newRow("800x600 at start") << medium << QPoint(-1, -1) << "right";
    QTest::newRow("800x600 at the right edge") << medium << QPoint(325, 100) << "left";
    QTest::newRow("1920x1080 at start") << large << QPoint(-1, -1) << "right";
    QTest::newRow("1920x1080 near the top") << large << QPoint(300, 0) << "right";
    QTest::newRow("1920x1080 at the right edge") << large << QPoint(1440, 800) << "left";
    QTest::newRow("second screen") << QRect(1920, 0, 1280, 1024) << QPoint(-1, -1) << "right";
  }
  void thePreviewStaysBesideTheWindowAndOnTheScreen() {
    QFETCH(QRect, screen);
    QFETCH(QPoint, window);
    QFETCH(QString, side);
    const int size = setup::TPreview::kSize;
    const QSize frame(TMainForm::kClientWidth, TMainForm::kClientHeight);
    if (window == QPoint(-1, -1)) window = setup::WindowPositionWithPreview(frame, screen, size);
    const QRect owner(window, frame);
    QVERIFY(screen.contains(owner));
    const QRect preview(setup::PreviewPosition(owner, screen, size), QSize(size, size));
    QVERIFY2(screen.contains(preview), qPrintable(QString("%1,%2").arg(preview.x()).arg(preview.y())));
    QVERIFY(!preview.intersects(owner));
    const QString actual = preview.left() == owner.right() + 1    ? "right"
                           : preview.right() + 1 == owner.left()  ? "left"
                           : preview.top() == owner.bottom() + 1  ? "below"
                           : preview.bottom() + 1 == owner.top()  ? "above"
                                                                  : "apart";
    QCOMPARE(actual, side);
  }

  void playersKeepTheirOwnKeysAndModels() {
    folder_->Write("Kestrix.ini", "[Settings]\nModel2=vireo\nModel3=NoSuchPlane\nModel4=ALPHA\n");
    Window w(*folder_);
    TMainForm& f = w.form;
    Choose(*f.PlayerList, 1);
    QCOMPARE(KeyFieldTexts(f),
             (std::vector<std::string>{"UP", "DOWN", "SHIFT", "RIGHT", "CTRL", "DEL", "END", "PGDN", "APPS"}));
    QCOMPARE(f.ModelList->Text(), "Vireo");
    // Player 2 binds Space to two actions and changes model.
    f.KeyEdits[0]->Widget()->setFocus();
    QTest::keyClick(f.KeyEdits[0]->Widget(), Qt::Key_Space);
    f.KeyEdits[1]->Widget()->setFocus();
    QTest::keyClick(f.KeyEdits[1]->Widget(), Qt::Key_Space);
    Choose(*f.ModelList, 0);
    // Player 3's stored model is not in the list: nothing is selected and the name is cleared.
    Choose(*f.PlayerList, 2);
    QCOMPARE(KeyFieldTexts(f), (std::vector<std::string>{"9", "O", "0", "K", "8", "I", "INS", "P", "L"}));
    QCOMPARE(f.ModelList->Selected(), -1);
    // Back to player 2: the keys bound there are shown again.
    Choose(*f.PlayerList, 1);
    QCOMPARE(f.KeyEdits[0]->Text(), "SPACE");
    QCOMPARE(f.KeyEdits[1]->Text(), "SPACE");
    QCOMPARE(f.ModelList->Text(), "Alpha");
    QCOMPARE(KeyFieldTexts(f)[2], "SHIFT");
    ClickOk(f);
    const auto lines = Lines(folder_->Read("Kestrix.ini"));
    auto has = [&](const char* line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    for (const char* line : {"2u=32", "2d=32", "2f=16", "1f=32", "Model1=Kestrix", "Model2=Alpha", "Model3=",
                             "Model4=ALPHA"}) {
      QVERIFY2(has(line), line);
    }
  }

  // Each seat's controller: shown per player, kept when another player is chosen, and written
  // back only where the file had the key or a seat now has a pad.
  void seatsKeepTheirControllersAndOkWritesOnlyWhatTheyNeed() {
    folder_->Write("Kestrix.ini", "[Settings]\nPlayers=2\nLanguage=ru\n\n[Controllers]\nSeat2=3\nSeat4=9\n");
    Window w(*folder_);
    TMainForm& f = w.form;
    QCOMPARE(f.PadList->Count(), 5);
    QCOMPARE(f.PadList->Selected(), 0);
    QCOMPARE(f.PadList->Item(0), "Клавиатура");
    QCOMPARE(f.PadList->Item(3), "Геймпад 3 (не подключён)");
    Choose(*f.PlayerList, 1);
    QCOMPARE(f.PadList->Selected(), 3);
    Choose(*f.PlayerList, 3);
    QCOMPARE(f.PadList->Selected(), 0);  // 9 names no controller: the keyboard, as the game reads it
    Choose(*f.PlayerList, 0);
    Choose(*f.PadList, 2);
    Choose(*f.PlayerList, 1);
    Choose(*f.PlayerList, 0);
    QCOMPARE(f.PadList->Selected(), 2);
    ClickOk(f);
    const auto lines = Lines(folder_->Read("Kestrix.ini"));
    auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    for (const char* line : {"[Controllers]", "Seat1=2", "Seat2=3", "Seat4=0"}) QVERIFY2(has(line), line);
    QVERIFY(!has("Seat3=0"));
    const platform::GameSettings game = platform::ReadGameSettings(platform::IniFile::Load(folder_->SettingsPath()));
    QCOMPARE(game.seatPads, (std::array<int32_t, 4>{2, 3, 0, 0}));
  }

  // A pad plugged in is named in the list; pressing any of its buttons lights the seat it flies.
  void connectedPadsAreNamedAndLightTheirSeats() {
    QCOMPARE(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0);
    if (SDL_NumJoysticks() > 0) {
      SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
      QSKIP("a real joystick is attached");
    }
    folder_->Write("Kestrix.ini", "[Settings]\nLanguage=ru\n[Controllers]\nSeat3=1\n");
    auto pad = std::make_unique<VirtualPad>();
    QVERIFY(pad->Attached());
    {
      Window w(*folder_);
      TMainForm& f = w.form;
      QTRY_COMPARE(f.PadList->Item(1), "Геймпад 1: Virtual Controller");
      QCOMPARE(f.PadList->Item(2), "Геймпад 2 (не подключён)");
      auto lit = [&f](int seat) { return !f.PadLamps[seat]->Widget()->styleSheet().isEmpty(); };
      QVERIFY(!lit(2));
      pad->Press(SDL_CONTROLLER_BUTTON_Y);
      QTRY_VERIFY(lit(2));
      QVERIFY(!lit(0) && !lit(1) && !lit(3));
      pad->Press(SDL_CONTROLLER_BUTTON_Y, false);
      QTRY_VERIFY(!lit(2));
      // Pulled out: the list says so.
      pad->PullOut();
      QTRY_COMPARE(f.PadList->Item(1), "Геймпад 1 (не подключён)");
      f.close();
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }

  void displayModesFillTheResolutionAndRefreshLists() {
    folder_->Write("Kestrix.ini", "[Settings]\nResolution=800x600\nRefresh=60\n");
    Window w(*folder_);
    TMainForm& f = w.form;
    std::vector<std::string> resolutions;
    for (int i = 0; i < f.ResolutionList->Count(); ++i) resolutions.push_back(f.ResolutionList->Item(i));
    QCOMPARE(resolutions, (std::vector<std::string>{"1280x1024", "1024x768", "800x600"}));
    // Every accepted mode keeps its own entry, duplicates too.
    QCOMPARE(f.ModeRates, (std::vector<int32_t>{0, 60, 75, 75, 60, 75, 60}));
    QCOMPARE(f.ResolutionList->Text(), "800x600");
    QCOMPARE(f.RefreshList->Count(), 2);
    QCOMPARE(f.RefreshList->Text(), "60");
    // A resolution with only the driver's rate disables the list; another enables it again with
    // its first rate.
    Choose(*f.ResolutionList, 0);
    QVERIFY(!f.RefreshList->Enabled());
    QCOMPARE(f.RefreshList->Selected(), -1);
    Choose(*f.ResolutionList, 1);
    QVERIFY(f.RefreshList->Enabled());
    QCOMPARE(f.RefreshList->Text(), "60");
    Choose(*f.RefreshList, 1);
    Choose(*f.ResolutionList, 0);
    ClickOk(f);
    const auto lines = Lines(folder_->Read("Kestrix.ini"));
    QCOMPARE(lines[1], "Resolution=1280x1024");
    // The stored 60 would name a mode 1280x1024 does not have.
    QCOMPARE(lines[2], "Refresh=0");
  }

  // The display list shows the stored way in any case, and anything else as full screen, as the
  // game reads it; OK writes the way's own name back. Only full screen switches the display to a
  // mode, so only it leaves the refresh list to choose; at the desktop's mode neither list counts.
  // Greyed lists still write what they hold, for a return to full screen.
  void theDisplayListShowsAndSavesTheStoredWay_data() {
    QTest::addColumn<QString>("stored");  // the line in [Settings], if any
    QTest::addColumn<int>("shown");       // 0 full screen, 1 desktop, 2 window
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("lists");
    const QString both = "resolution on, refresh on", size = "resolution on, refresh off",
                  neither = "resolution off, refresh off";
    QTest::newRow("no key") << "" << 0 << "fullscreen" << both;
    QTest::newRow("fullscreen") << "Display=fullscreen" << 0 << "fullscreen" << both;
    QTest::newRow("FullScreen") << "Display=FullScreen" << 0 << "fullscreen" << both;
    QTest::newRow("desktop") << "Display=desktop" << 1 << "desktop" << neither;
    QTest::newRow("DESKTOP") << "Display=DESKTOP" << 1 << "desktop" << neither;
    QTest::newRow("window") << "Display=window" << 2 << "window" << size;
    QTest::newRow("wINDOW") << "Display=wINDOW" << 2 << "window" << size;
    QTest::newRow("empty") << "Display=" << 0 << "fullscreen" << both;
    QTest::newRow("windowed") << "Display=windowed" << 0 << "fullscreen" << both;
    QTest::newRow("junk") << "Display=1" << 0 << "fullscreen" << both;
  }
  void theDisplayListShowsAndSavesTheStoredWay() {
    QFETCH(QString, stored);
    QFETCH(int, shown);
    QFETCH(QString, saved);
    QFETCH(QString, lists);
    folder_->Write("Kestrix.ini", "[Settings]\nResolution=800x600\nRefresh=75\n" + stored.toStdString() + "\n");
    Window w(*folder_);
    TMainForm& f = w.form;
    QCOMPARE(f.DisplayList->Selected(), shown);
    QCOMPARE(DisplayListsEnabled(f), lists);
    QCOMPARE(f.ResolutionList->Text(), "800x600");
    QCOMPARE(f.RefreshList->Text(), "75");
    ClickOk(f);
    QCOMPARE(w.closed, 1);
    const auto lines = Lines(folder_->Read("Kestrix.ini"));
    auto count = [&lines](const std::string& prefix) {
      return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    QCOMPARE(count("Display="), 1);
    for (const std::string& line : {"Display=" + saved.toStdString(), std::string("Resolution=800x600"),
                                    std::string("Refresh=75")}) {
      QVERIFY2(std::find(lines.begin(), lines.end(), line) != lines.end(), line.c_str());
    }
    const platform::GameSettings game = platform::ReadGameSettings(platform::IniFile::Load(folder_->SettingsPath()));
    QCOMPARE(int(game.display), shown);
  }

  // Choosing a way greys and ungreys the lists at once, and OK saves the last one chosen with the
  // mode the lists show. A resolution with only the driver's rate keeps its refresh list greyed in
  // every way.
  void choosingAWayGreysTheListsItDoesNotUse() {
    folder_->Write("Kestrix.ini", "[Settings]\nResolution=800x600\nRefresh=75\n");
    Window w(*folder_);
    TMainForm& f = w.form;
    const struct {
      int way;
      const char* lists;
    } steps[] = {{1, "resolution off, refresh off"}, {2, "resolution on, refresh off"},
                 {0, "resolution on, refresh on"},   {2, "resolution on, refresh off"},
                 {1, "resolution off, refresh off"}, {0, "resolution on, refresh on"}};
    for (const auto& step : steps) {
      Choose(*f.DisplayList, step.way);
      QCOMPARE(DisplayListsEnabled(f), QString(step.lists));
    }
    Choose(*f.ResolutionList, 0);  // 1280x1024, at the driver's rate only
    for (int way : {0, 1, 2, 0}) {
      Choose(*f.DisplayList, way);
      QCOMPARE(f.RefreshList->Enabled(), false);
    }
    // In a window a resolution is still chosen, and its rates are listed for a return to full screen.
    Choose(*f.DisplayList, 2);
    Choose(*f.ResolutionList, 1);  // 1024x768 at 60 or 75
    QCOMPARE(DisplayListsEnabled(f), QString("resolution on, refresh off"));
    QCOMPARE(f.RefreshList->Text(), "60");
    ClickOk(f);
    const auto lines = Lines(folder_->Read("Kestrix.ini"));
    for (const char* line : {"Resolution=1024x768", "Refresh=60", "Display=window"}) {
      QVERIFY2(std::find(lines.begin(), lines.end(), line) != lines.end(), line);
    }
  }

  void cancelAndCloseLeaveTheFileUntouched() {
    const std::string original = "[Settings]\nPlayer1=Ace\nVolume=20\n";
    for (int way = 0; way < 2; ++way) {
      folder_->Write("Kestrix.ini", original);
      Window w(*folder_);
      PasteOver(*w.form.NameEdits[0], "Changed");
      QTest::mouseClick(w.form.VolumeBar->Widget(), Qt::LeftButton);
      Choose(*w.form.PlayerList, 3);
      Choose(*w.form.DisplayList, 2);
      if (way == 0) {
        QTest::mouseClick(w.form.CancelButton->Widget(), Qt::LeftButton);
      } else {
        w.form.close();  // the close box
      }
      QCOMPARE(w.closed, 1);
      QVERIFY(!w.form.Settings);
      QCOMPARE(folder_->Read("Kestrix.ini"), original);
    }
    // Without a file, nothing is created.
    std::filesystem::remove(folder_->Root() / "Kestrix.ini");
    Window w(*folder_);
    QTest::mouseClick(w.form.CancelButton->Widget(), Qt::LeftButton);
    QVERIFY(!folder_->Exists("Kestrix.ini"));
  }

  void aFileThatCannotBeWrittenIsReportedAndTheWindowStays() {
    // A directory where the file should be cannot be read back or replaced.
    std::filesystem::create_directory(folder_->Root() / "Kestrix.ini");
    Window w(*folder_);
    ClickOk(w.form);
    QCOMPARE(w.closed, 0);
    QVERIFY(w.form.isVisible());
    QCOMPARE(boxes_.size(), size_t{1});
    QVERIFY(boxes_[0].find("Unable to write to") == 0);
    // Once the way is clear, OK saves everything (and only once).
    std::filesystem::remove(folder_->Root() / "Kestrix.ini");
    ClickOk(w.form);
    QCOMPARE(w.closed, 1);
    const auto lines = Lines(folder_->Read("Kestrix.ini"));
    QCOMPARE(std::count(lines.begin(), lines.end(), "1u=87"), 1);
  }

  void aReadOnlyFileIsReportedAndLeftAsItWas() {
    const std::string text = "; kept read-only\r\n[Settings]\r\nVolume=10\r\n";
    folder_->Write("Kestrix.ini", text);
    std::filesystem::permissions(folder_->Root() / "Kestrix.ini", std::filesystem::perms::owner_read |
                                                                      std::filesystem::perms::group_read |
                                                                      std::filesystem::perms::others_read);
    Window w(*folder_);
    ClickOk(w.form);
    QCOMPARE(w.closed, 0);
    QCOMPARE(boxes_.size(), size_t{1});
    QCOMPARE(boxes_[0], "Unable to write to " + folder_->SettingsPath());
    QCOMPARE(folder_->Read("Kestrix.ini"), text);
  }

  void noModelFilesLeaveEveryPlayerWithoutAModel() {
    std::filesystem::remove_all(folder_->Root() / "base");
    Window w(*folder_);
    QCOMPARE(w.form.ModelList->Count(), 0);
    Choose(*w.form.PlayerList, 1);
    ClickOk(w.form);
    const auto lines = Lines(folder_->Read("Kestrix.ini"));
    auto has = [&](const char* line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    QVERIFY(has("Model1=") && has("Model2=") && has("Model3=kestrix"));
  }

  // --- The parts below the window ----------------------------------------------------------

  void keyNamesFollowTheTable() {
    strkey::BuildKeyNames();
    for (int code : {0x1B, 0x13, 0x70, 0x71, 0x00, 0x01, 0xFF}) QVERIFY2(strkey::KeyName(code).empty(), qPrintable(QString::number(code)));
    const std::pair<int, const char*> fixed[] = {{0x03, "CANCEL"}, {0x0C, "CLEAR"}, {0x21, "PGUP"}, {0x22, "PGDN"},
                                                 {0x25, "LEFT"},   {0x29, "SELECT"}, {0x2E, "DEL"}, {0x5B, "LWIN"},
                                                 {0x5C, "RWIN"},   {0x6F, "NUM /"}, {0x90, "NUMLOCK"}, {0x72, "F3"}};
    for (const auto& [code, name] : fixed) QCOMPARE(strkey::KeyName(code), std::string(name));
    // Every key the game's snapshot can report for the default bindings has a name.
    for (const auto& seat : platform::kDefaultKeyCodes) {
      for (uint8_t code : seat) QVERIFY(!strkey::KeyName(code).empty());
    }
    for (const std::string& name : strkey::KeyNames()) QCOMPARE(strkey::UpperCaseCp1251(name), name);
    QCOMPARE(strkey::UpperCaseCp1251(platform::Utf8ToCp1251("num ёж")), platform::Utf8ToCp1251("NUM ёЖ"));
  }

  void keysByPositionMatchTheGame() {
    // X11 keycodes are input codes + 8: the keypad 8 with Num Lock off, the shifted digit 1, the
    // right Ctrl, and a letter on a layout that types another one.
    const struct {
      int key;
      bool keypad;
      uint32_t x11;
      int code;
    } cases[] = {{Qt::Key_Up, true, 72 + 8, 0x68},       {Qt::Key_Exclam, false, 2 + 8, '1'},
                 {Qt::Key_Control, false, 97 + 8, 0x11}, {Qt::Key_Q, false, 30 + 8, 'Q'},
                 {Qt::Key_Slash, true, 98 + 8, 0x6F},    {Qt::Key_Return, true, 96 + 8, 0x0D},
                 {Qt::Key_Up, true, 0, 0x68},            {Qt::Key_Up, false, 0, 0x26}};
    for (const auto& c : cases) QCOMPARE(int(strkey::VirtualKeyFromQt({c.key, c.keypad, c.x11})), c.code);
  }

  void placementsAreReadFromTheDescriptionFile_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("firstX");
    QTest::addColumn<double>("lastScale");
    QTest::newRow("none") << "[Main]\nNUF=1\n" << 0 << 0.0 << 0.0;
    QTest::newRow("two") << "[Main]\nNUB=2\n[BuHT]\n11=0.1\n27=1.5\n" << 2 << double(0.1f) << 1.5;
    QTest::newRow("unreadable value") << "[Main]\nNUB=1\n[BuHT]\n11=1,5\n17=x\n" << 1 << 0.0 << 0.0;
    QTest::newRow("more than ten") << "[Main]\nNUB=12\n[BuHT]\n11=0.5\n107=3\n127=9\n" << 10 << 0.5 << 3.0;
    QTest::newRow("negative") << "[Main]\nNUB=-3\n[BuHT]\n11=0.5\n" << -3 << 0.0 << 0.0;
  }
  void placementsAreReadFromTheDescriptionFile() {
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(double, firstX);
    QFETCH(double, lastScale);
    folder_->Write("base/mesh/P.ini", text.toStdString());
    const setup::PreviewPlacements p = setup::ReadPreviewPlacements("base/mesh/p.ini");
    QCOMPARE(p.count, count);
    QCOMPARE(p.table[0][0], firstX);
    if (count > 0) QCOMPARE(p.table[count - 1][6], lastScale);
  }

 private:
  std::unique_ptr<GameFolder> folder_;
  std::vector<std::string> boxes_;
  std::vector<platform::MessageIcon> icons_;
};

QTEST_MAIN(SetupWindowTest)
#include "test_setup_window.moc"
