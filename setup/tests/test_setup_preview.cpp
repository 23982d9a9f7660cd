// test_setup_preview.cpp: the model preview and the settings window around it on a real X server:
// the picture drawn through the preview's transforms, its place beside the window, reloads, the
// display modes SDL reports, and a screenshot of the whole program for a person to look at.
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QScreen>
#include <QSurfaceFormat>
#include <QtTest>

#include <cstdlib>
#include <memory>

#include "platform/system.h"
#include "setup/mform.h"
#include "setup/preview.h"
#include "setup/tests/fixture.h"
#include "tools/writer_3ds.h"

using setup::TMainForm;
using setup::TPreview;
using setup_test::GameFolder;

namespace {

// A box in file coordinates (Z up), one colour, hard-edged.
tools3ds::Mesh3ds Box(const std::string& name, const std::string& material, tools3ds::Vec3 centre, float half) {
  tools3ds::Mesh3ds mesh;
  mesh.name = name;
  for (int i = 0; i < 8; ++i) {
    mesh.vertices.push_back({centre[0] + ((i & 1) ? half : -half), centre[1] + ((i & 2) ? half : -half),
                             centre[2] + ((i & 4) ? half : -half)});
  }
  const std::array<std::array<uint16_t, 4>, 6> quads = {{{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                          {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}}};
  tools3ds::MaterialGroup group{material, {}};
  for (const auto& q : quads) {
    group.faces.push_back(static_cast<uint16_t>(mesh.faces.size()));
    mesh.faces.push_back({q[0], q[1], q[2]});
    group.faces.push_back(static_cast<uint16_t>(mesh.faces.size()));
    mesh.faces.push_back({q[0], q[2], q[3]});
  }
  mesh.groups.push_back(group);
  return mesh;
}

tools3ds::Material3ds Colour(const std::string& name, uint8_t r, uint8_t g, uint8_t b) {
  tools3ds::Material3ds m;
  m.name = name;
  m.ambient = tools3ds::Colour3ds{{r, g, b}};
  m.diffuse = tools3ds::Colour3ds{{r, g, b}};
  m.transparency = 0;
  return m;
}

// Object 0, the "propeller", is a red box left of centre; object 1, the "body", a green box right of
// it. Boxes has no placements; Placed puts the first object above and below its own place.
void WriteModels(const GameFolder& folder) {
  tools3ds::Scene3ds scene;
  scene.entries = {Colour("Red", 255, 0, 0), Colour("Green", 0, 255, 0), Box("prop", "Red", {-0.15f, 0, 0}, 0.03f),
                   Box("body", "Green", {0.15f, 0, 0}, 0.03f)};
  for (const char* name : {"Boxes", "Placed"}) {
    QVERIFY(tools3ds::Write3dsFile(folder.Root() / "base" / "mesh" / (std::string(name) + ".3ds"), scene));
  }
  folder.Write("base/mesh/Boxes.ini", "[Main]\nNUF=1\n");
  folder.Write("base/mesh/Placed.ini",
               "[Main]\nNUB=2\n[BuHT]\n11=0\n12=0.15\n13=0\n14=0\n15=0\n16=0\n17=1\n"
               "21=0\n22=-0.15\n23=0\n24=0\n25=0\n26=0\n27=1\n");
  folder.Write("base/mesh/Empty.ini", "[Main]\nNUB=2\n[BuHT]\n17=1\n27=1\n");
}

// Where a point of the view plane at depth 0.5 lands in the 200 x 200 picture (70-degree view).
QPoint PixelOf(double x, double y) {
  const double halfExtent = 0.5 * std::tan(35.0 * M_PI / 180.0);
  return QPoint(static_cast<int>(100 + x / halfExtent * 100), static_cast<int>(100 - y / halfExtent * 100));
}

enum class Seen { Background, Red, Green, Other };

Seen Classify(const QImage& image, QPoint p) {
  const QColor c = image.pixelColor(p);
  if (std::abs(c.red()) < 8 && std::abs(c.green() - 102) < 8 && std::abs(c.blue() - 127) < 8) return Seen::Background;
  if (c.red() > 40 && c.green() < 30 && c.blue() < 30) return Seen::Red;
  if (c.green() > 40 && c.red() < 30 && c.blue() < 30) return Seen::Green;
  return Seen::Other;
}

const char* Name(Seen s) {
  switch (s) {
    case Seen::Background: return "background";
    case Seen::Red: return "red";
    case Seen::Green: return "green";
    default: return "other";
  }
}

void Choose(ctl::TComboBox& list, int index) {
  list.Widget()->setCurrentIndex(index);
  emit list.Widget()->activated(index);
}

}  // namespace

class SetupPreviewTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    folder_ = std::make_unique<GameFolder>();
    WriteModels(*folder_);
  }
  void cleanup() { folder_.reset(); }

  void drawsTheObjectsAndThePlacements_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("propAbove");
    QTest::addColumn<int>("propAtHome");
    QTest::addColumn<int>("propBelow");
    QTest::addColumn<int>("body");
    const int bg = int(Seen::Background), red = int(Seen::Red), green = int(Seen::Green);
    // Without placements every object is drawn once where the file put it.
    QTest::newRow("no placements") << "Boxes" << bg << red << bg << green;
    // With two, the first object leaves the main pass and appears at each placement.
    QTest::newRow("two placements") << "Placed" << red << bg << red << green;
    // Placements for a model that has no objects draw nothing.
    QTest::newRow("no model") << "Empty" << bg << bg << bg << bg;
    QTest::newRow("nothing selected") << "" << bg << bg << bg << bg;
  }
  void drawsTheObjectsAndThePlacements() {
    QFETCH(QString, model);
    QFETCH(int, propAbove);
    QFETCH(int, propAtHome);
    QFETCH(int, propBelow);
    QFETCH(int, body);
    TPreview preview(nullptr, "base");
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QVERIFY(preview.isValid());
    preview.LoadModel(model.toStdString());
    QCOMPARE(preview.Angle(), 0.0f);
    const QImage frame = preview.DrawStill();  // one frame at angle 0
    QCOMPARE(preview.Angle(), 0.0f);  // drawing does not turn it
    QCOMPARE(frame.size(), QSize(200, 200));
    const struct {
      QPoint at;
      int expected;
    } probes[] = {{PixelOf(-0.15, 0.15), propAbove}, {PixelOf(-0.15, 0), propAtHome},
                  {PixelOf(-0.15, -0.15), propBelow}, {PixelOf(0.15, 0), body}, {QPoint(100, 190), int(Seen::Background)}};
    for (const auto& probe : probes) {
      const Seen seen = Classify(frame, probe.at);
      QVERIFY2(int(seen) == probe.expected,
               qPrintable(QString("at %1,%2: %3, expected %4").arg(probe.at.x()).arg(probe.at.y())
                              .arg(Name(seen)).arg(Name(Seen(probe.expected)))));
    }
  }

  void theAngleTurnsAndWraps() {
    TPreview preview(nullptr, "base");
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    preview.LoadModel("Boxes");
    const QImage first = preview.DrawStill();
    // One second of frames at the preview's rate: twenty degrees, so the body has turned about
    // the vertical axis by 5 x 20 = 100 degrees.
    const float step = TPreview::kDegreesPerSecond * TPreview::kFrameMs / 1000.0f;
    for (int i = 0; i < 1000 / TPreview::kFrameMs; ++i) preview.Turn(step);
    QVERIFY(std::abs(preview.Angle() - 20.0f) < 1e-3f);
    QVERIFY(preview.DrawStill() != first);
    // A step at a time the angle never goes past 360.
    float angle = preview.Angle();
    for (int i = 0; i < 1800; ++i) {
      angle += step;
      if (angle > 360.0f) angle -= 360.0f;
    }
    for (int i = 0; i < 1800; ++i) preview.Turn(step);
    QCOMPARE(preview.Angle(), angle);
    QVERIFY(preview.Angle() <= 360.0f);
  }

  void thePreviewStandsBesideTheWindowAndFollowsIt() {
    TMainForm form(setup::TMainFormOptions{folder_->SettingsPath(), {}, true, {}});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TPreview* preview = form.Preview.get();
    QVERIFY(preview && preview->isVisible());
    QCOMPARE(preview->size(), QSize(200, 200));
    QVERIFY(preview->flags() & Qt::FramelessWindowHint);
    // The rounded region: the corners are cut, the edges' middles are not.
    QVERIFY(!preview->mask().contains(QPoint(1, 1)) && !preview->mask().contains(QPoint(198, 198)));
    QVERIFY(preview->mask().contains(QPoint(100, 1)) && preview->mask().contains(QPoint(1, 100)));
    for (const QPoint to : {QPoint(40, 30), QPoint(300, 200)}) {
      form.move(to);
      const QRect frame = form.frameGeometry();
      QTRY_COMPARE(preview->position(), QPoint(frame.x() + frame.width(), frame.y() + frame.height() / 2 - 100));
      QTRY_COMPARE(preview->geometry().left(), form.frameGeometry().right() + 1);
      QCOMPARE(preview->geometry().center().y(), form.frameGeometry().center().y());
    }
    form.close();
  }

  void aHiddenPreviewNeitherTurnsNorDraws() {
    TMainForm form(setup::TMainFormOptions{folder_->SettingsPath(), {}, true, {}});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(form.Preview->Angle() > 0.5f);  // turning while shown
    form.Preview->hide();
    QTest::qWait(50);
    const float hidden_at = form.Preview->Angle();
    QTest::qWait(200);  // ten ticks of the timer
    QCOMPARE(form.Preview->Angle(), hidden_at);
    form.Preview->show();
    QTRY_VERIFY(form.Preview->Angle() > hidden_at);
    form.close();
  }

  void selectingAPlayerReloadsItsModel() {
    folder_->Write("Kestrix.ini", "[Settings]\nModel1=boxes\nModel2=Boxes\nModel3=Placed\n");
    TMainForm form(setup::TMainFormOptions{folder_->SettingsPath(), {}, true, {}});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.Preview->Model().ObjectCount(), 2);
    QCOMPARE(form.Preview->Placements().count, 0);
    QTRY_VERIFY(form.Preview->Angle() > 1.0f);  // the timer turns it
    // The same file for player 2: loaded again, and the turn starts over.
    Choose(*form.PlayerList, 1);
    QCOMPARE(form.Preview->Angle(), 0.0f);
    QVERIFY(form.PreviewTimer->Enabled());
    Choose(*form.PlayerList, 2);
    QCOMPARE(form.Preview->Placements().count, 2);
    // Player 4's model is not there: an empty model, the timer still running.
    Choose(*form.PlayerList, 3);
    QCOMPARE(form.ModelList->Selected(), -1);
    QCOMPARE(form.Preview->Model().ObjectCount(), 0);
    // Closing the preview (Alt+F4 on it) hides it; the settings window goes on.
    form.Preview->close();
    QVERIFY(!form.Preview->isVisible());
    QTest::qWait(50);
    QVERIFY(form.isVisible());
    Choose(*form.PlayerList, 0);
    QCOMPARE(form.Preview->Model().ObjectCount(), 2);
    form.close();
  }

  // The modes SDL reports for this X server, as the lists show them. KX_EXPECT_LISTS holds one
  // "resolution=rate,rate" entry per resolution, in list order.
  void theDisplaysOwnModesFillTheLists() {
    const char* expected = std::getenv("KX_EXPECT_LISTS");
    if (expected == nullptr) QSKIP("KX_EXPECT_LISTS names what this X server offers");
    QVERIFY(platform::Init());
    {
      folder_->Write("Kestrix.ini", "[Settings]\nResolution=800x600\n");
      TMainForm form(setup::TMainFormOptions{folder_->SettingsPath(), {}, false, {}});
      QStringList shown;
      for (int i = 0; i < form.ResolutionList->Count(); ++i) {
        Choose(*form.ResolutionList, i);
        QStringList rates;
        for (int j = 0; j < form.RefreshList->Count(); ++j) rates << QString::fromStdString(form.RefreshList->Item(j));
        shown << QString::fromStdString(form.ResolutionList->Item(i)) + "=" + rates.join(',');
      }
      QCOMPARE(shown.join(' '), QString(expected));
    }
    platform::Shutdown();
  }

  // The program as a person sees it, saved for review: the window with the turning model beside it.
  void screenshotOfTheWindowWithItsPreview() {
    const char* gameDir = std::getenv("KX_GAME_DIR");
    const char* shotDir = std::getenv("KX_SCREENSHOT_DIR");
    if (gameDir == nullptr || shotDir == nullptr) QSKIP("KX_GAME_DIR and KX_SCREENSHOT_DIR are set by CTest");
    const std::string settings = folder_->SettingsPath();
    std::filesystem::current_path(gameDir);  // the built game folder with its generated models
    folder_->Write("Kestrix.ini", "[Settings]\nPlayer2=Пилот\nModel1=Osprell\n");
    TMainForm form(setup::TMainFormOptions{settings, {}, true, {}});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.ModelList->Text(), "Osprell");
    QTRY_VERIFY_WITH_TIMEOUT(form.Preview->Angle() > 10.0f, 10000);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage shot = screen->grabWindow(0).toImage();
    QVERIFY(shot.save(QString(shotDir) + "/setup_window.png"));
    // The preview's square on the screen: its corners show the desktop, its middle the model on
    // the blue-green background.
    const QRect box = form.Preview->geometry();
    const QImage first = shot.copy(box);
    QCOMPARE(first.pixelColor(0, 0), shot.pixelColor(5, 5));
    QCOMPARE(Classify(first, QPoint(100, 3)), Seen::Background);
    int model = 0;
    for (int y = 40; y < 160; ++y) {
      for (int x = 40; x < 160; ++x) model += Classify(first, QPoint(x, y)) != Seen::Background;
    }
    QVERIFY2(model > 300, qPrintable(QString::number(model)));
    // It turns.
    const float angle = form.Preview->Angle();
    QTRY_VERIFY_WITH_TIMEOUT(form.Preview->Angle() > angle + 5.0f, 10000);
    QVERIFY(screen->grabWindow(0).toImage().copy(box) != first);
    form.close();
  }

 private:
  std::unique_ptr<GameFolder> folder_;
};

int main(int argc, char** argv) {
  QSurfaceFormat::setDefaultFormat(setup::PreviewSurfaceFormat());
  QApplication app(argc, argv);
  SetupPreviewTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_setup_preview.moc"
