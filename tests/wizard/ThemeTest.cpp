// The window in the desktop's colours: every text and mark it shows stands out from what it is
// drawn on (WCAG contrast on the palette colours) in a light and in a dark palette, and the
// focused control always shows a ring.
#include "CalibrationPanelView.h"
#include "ClarityHistoryChart.h"
#include "ConnectPanelView.h"
#include "FocusRing.h"
#include "HumLogView.h"
#include "IndicatorLight.h"
#include "PagePalette.h"
#include "ProgressBar.h"
#include "TestPalettes.h"
#include "WizardTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>

#include <optional>
#include <string>

namespace {

std::string describe(const QWidget* w) {
    std::string text = w->metaObject()->className();
    if (const auto* label = qobject_cast<const QLabel*>(w))
        text += " \"" + label->text().left(40).toStdString() + "\"";
    else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        text += " \"" + button->text().toStdString() + "\"";
    else if (!w->accessibleName().isEmpty())
        text += " \"" + w->accessibleName().toStdString() + "\"";
    return text;
}

// Every pair of colours the window shows now, checked against the minimums: text on what it is
// drawn on, the marks on what surrounds them, the focus ring of every control that can take it.
// Returns how many widgets were checked.
int expectLegible(QWidget* window) {
    int checked = 0;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled())
            continue;
        const std::string what = describe(w);
        const auto* label = qobject_cast<QLabel*>(w);
        const bool text = (label && !label->text().isEmpty()) || qobject_cast<QAbstractButton*>(w) ||
                          qobject_cast<QComboBox*>(w);
        if (text) {
            ++checked;
            const bool ownFace = qobject_cast<QPushButton*>(w) || qobject_cast<QComboBox*>(w);
            const QColor fg = w->palette().color(ownFace ? QPalette::ButtonText : w->foregroundRole());
            const QColor bg = PagePalette::face(w);
            EXPECT_GE(PagePalette::contrast(fg, bg), PagePalette::textContrast)
                << what << ": " << fg.name().toStdString() << " on " << bg.name().toStdString();
        }
        if (!FocusRing::markRect(w).isEmpty()) {
            ++checked;
            EXPECT_GE(PagePalette::contrast(PagePalette::markOutline(w), PagePalette::behind(w)),
                      PagePalette::markContrast)
                << what << " mark outline";
        }
        if (auto* bar = qobject_cast<ProgressBar*>(w)) {
            ++checked;
            const QColor fill = bar->shownFillColor();
            EXPECT_GE(PagePalette::contrast(fill, bar->shownTrackColor()), PagePalette::markContrast) << what;
            EXPECT_GE(PagePalette::contrast(fill, PagePalette::behind(bar)), PagePalette::markContrast)
                << what;
        }
        if (auto* light = qobject_cast<IndicatorLight*>(w)) {
            ++checked;
            const bool was = light->isLit();
            for (bool lit : {false, true}) {
                light->setLit(lit);
                EXPECT_GE(PagePalette::contrast(light->shownColor(), PagePalette::behind(light)),
                          PagePalette::markContrast)
                    << what << (lit ? " lit" : " not lit");
                if (lit) {
                    EXPECT_GE(PagePalette::contrast(light->checkColor(), light->shownColor()),
                              PagePalette::markContrast)
                        << what;
                }
            }
            light->setLit(was);
        }
        if (w->focusPolicy() & Qt::TabFocus) {
            ++checked;
            const QColor ring = PagePalette::focusRing(w);
            EXPECT_GE(PagePalette::contrast(ring, PagePalette::behind(w->parentWidget())),
                      PagePalette::markContrast)
                << what << " ring on the page";
            EXPECT_GE(PagePalette::contrast(ring, PagePalette::face(w)), PagePalette::markContrast)
                << what << " ring on the face";
        }
    }
    return checked;
}

} // namespace

TEST(Contrast, TheWcagFormula) {
    EXPECT_NEAR(PagePalette::contrast(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(PagePalette::contrast(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(PagePalette::contrast(QColor("#777777"), QColor("#777777")), 1.0, 1e-9);
    // Known values: #767676 is the lightest grey with 4.5:1 on white; #949494 has 3:1.
    EXPECT_NEAR(PagePalette::contrast(QColor("#767676"), Qt::white), 4.54, 0.01);
    EXPECT_NEAR(PagePalette::contrast(QColor("#949494"), Qt::white), 3.03, 0.01);
    EXPECT_NEAR(PagePalette::contrast(QColor("#308cc6"), QColor("#f0f0f0")), 3.24, 0.01);
}

TEST(Contrast, LegibleKeepsAGoodColourAndMovesABadOneJustEnough) {
    const QColor blue("#308cc6");
    EXPECT_EQ(PagePalette::legible(blue, {Qt::white}, 3.0), blue);
    struct Case {
        QColor preferred;
        QColor around;
        double ratio;
    };
    const Case cases[] = {
        {QColor("#308cc6"), QColor("#f0f0f0"), 4.5}, // white text on the highlight: darker blue
        {QColor("#0058d0"), QColor("#3e3e3e"), 3.0}, // a blue fill on a dark track: lighter
        {QColor("#323232"), QColor("#242424"), 3.0},
        {QColor("#ffffff"), QColor("#eeeeee"), 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preferred.name().toStdString() + " on " + c.around.name().toStdString());
        const QColor shown = PagePalette::legible(c.preferred, {c.around}, c.ratio);
        EXPECT_GE(PagePalette::contrast(shown, c.around), c.ratio);
        EXPECT_NE(shown, c.preferred);
    }
    // Against black and white at once nothing reaches 5:1: it does no worse than the colour given.
    auto least = [](const QColor& c) {
        return std::min(PagePalette::contrast(c, Qt::black), PagePalette::contrast(c, Qt::white));
    };
    const QColor grey("#808080");
    EXPECT_GE(least(PagePalette::legible(grey, {Qt::black, Qt::white}, 5.0)), least(grey));
    const QColor light("#e0e0e0");
    EXPECT_GT(least(PagePalette::legible(light, {Qt::black, Qt::white}, 5.0)), least(light) + 1.0);
}

// The charts' plots can be told from the page in a light and a dark palette: the frame stands out
// as a mark does (3:1), and the grid lines enough to be seen (the dark palette's mid colour is
// nearly its base colour).
TEST(ChartColours, TheFrameAndTheGridStandOutFromTheBase) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QPalette palette = dark ? TestPalettes::dark() : TestPalettes::light();
        const QColor base = palette.color(QPalette::Base);
        EXPECT_GE(PagePalette::contrast(PagePalette::chartGrid(palette), base), PagePalette::gridContrast);
        ClarityHistoryChart chart;
        HumLogView log;
        for (QWidget* widget : std::initializer_list<QWidget*>{&chart, &log}) {
            SCOPED_TRACE(widget->metaObject()->className());
            widget->setPalette(palette);
            widget->resize(360, std::max(130, widget->minimumSizeHint().height()));
            const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // Down the middle: the first pixel that is neither the colour around the plot nor its
            // base is the frame's top edge.
            const int x = image.width() / 2;
            const QColor around = palette.color(QPalette::Window);
            std::optional<QColor> frame;
            for (int y = 0; y < image.height() && !frame; ++y) {
                const QColor pixel(image.pixel(x, y));
                if (pixel != around && pixel != base)
                    frame = pixel;
            }
            ASSERT_TRUE(frame.has_value());
            EXPECT_GE(PagePalette::contrast(*frame, base), PagePalette::markContrast)
                << frame->name().toStdString();
        }
    }
}

class ThemeTest : public WizardTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        _before = QApplication::palette();
        QApplication::setPalette(std::string(GetParam()) == "dark" ? TestPalettes::dark()
                                                                   : TestPalettes::light());
        WizardTest::SetUp();
    }
    void TearDown() override {
        WizardTest::TearDown();
        QApplication::setPalette(_before);
    }

    // Checks the window as it is, after the event loop has shown every change.
    void expectWindowLegible(const char* where) {
        SCOPED_TRACE(where);
        WizardDriver::spin(20);
        EXPECT_GT(expectLegible(window()), 5);
        // The page is the palette's base colour, its text the palette's text colour.
        const QPalette desktop = QApplication::palette();
        EXPECT_EQ(PagePalette::behind(c().currentPanel()->widget()), desktop.color(QPalette::Base));
        EXPECT_EQ(c().currentPanel()->widget()->palette().color(QPalette::WindowText),
                  desktop.color(QPalette::Text));
        EXPECT_EQ(PagePalette::behind(c().buttonRow()), desktop.color(QPalette::Window));
    }

    QPalette _before;
};

TEST_P(ThemeTest, EveryPageIsLegibleInThePalette) {
    launch();
    expectWindowLegible("welcome");
    device->setAnswerDelay(std::chrono::milliseconds(200));
    c().nextButtonPressed();
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().connectionState() == ConnectionStatus::connecting; }));
    expectWindowLegible("connecting");
    device->setAnswerDelay(std::chrono::nanoseconds(0));
    ASSERT_TRUE(waitUntilConnected());
    // A loaded file puts the notice up.
    const QString file = fileDir.filePath(QStringLiteral("loaded.xml"));
    ASSERT_TRUE(q().writeXML(file));
    files.answerWith(file);
    page<ConnectPanelView>()->loadButton()->click();
    ASSERT_TRUE(c().notice()->isVisible());
    expectWindowLegible("connected, with the notice");
    c().nextButtonPressed();
    q().setOutputMode(OutputMode::LongShort);
    q().setShortEnabled(true);
    q().setLongEnabled(true);
    expectWindowLegible("mode");
    c().nextButtonPressed();
    q().setOutputPath(OutputPath::USBKeyboard);
    expectWindowLegible("output");
    c().nextButtonPressed();
    q().setDetectedClarity(0.8);
    q().setDetectedDuration(1.0);
    expectWindowLegible("calibration");
    c().nextButtonPressed();
    expectWindowLegible("summary");
    q().setConnectionState(ConnectionStatus::writing);
    q().setReadWriteProgress(3);
    expectWindowLegible("summary writing");
    q().setConnectionState(ConnectionStatus::connected);
}

// The ring is drawn, 2 px wide, on whatever has the focus, and goes with it.
TEST_P(ThemeTest, TheFocusedControlShowsARing) {
    launch();
    QPushButton* next = c().button(ButtonOptions::Next);
    QPushButton* close = c().button(ButtonOptions::Close);
    next->setFocus(Qt::OtherFocusReason);
    WizardDriver::spin(20);
    ASSERT_EQ(c().focusRing()->target(), next);
    const QColor ring = PagePalette::focusRing(next);
    auto edge = [](QWidget* w, int x) { return w->grab().toImage().pixelColor(x, w->height() / 2); };
    for (int x = 0; x < PagePalette::focusRingWidth; ++x) {
        EXPECT_EQ(edge(next, x), ring) << x;
        EXPECT_EQ(next->grab().toImage().pixelColor(next->width() / 2, x), ring) << x; // top
    }
    EXPECT_NE(edge(close, 0), ring);
    close->setFocus(Qt::OtherFocusReason);
    WizardDriver::spin(20);
    EXPECT_EQ(c().focusRing()->target(), close);
    EXPECT_EQ(edge(close, 0), PagePalette::focusRing(close));
    EXPECT_NE(edge(next, 0), ring);
}

// A radio button laid out across the page gets its ring round its mark and text only.
TEST(FocusRingShape, ARadioButtonsRingHugsWhatItShows) {
    QWidget page;
    auto* radio = new QRadioButton(QStringLiteral("Long/Short Mode"), &page);
    radio->resize(radio->sizeHint().width() + 300, radio->sizeHint().height());
    const QRect ring = FocusRing::ringRect(radio);
    EXPECT_GE(ring.width(), radio->sizeHint().width());
    EXPECT_LT(ring.width(), radio->width());
    EXPECT_EQ(ring.height(), radio->height());
    QPushButton button(QStringLiteral("Next"));
    button.resize(120, 30);
    EXPECT_EQ(FocusRing::ringRect(&button), button.rect());
}

// The round and square marks of radio buttons and check boxes that are not chosen show against
// the page: somewhere on each mark a pixel stands out 3:1 from the page.
TEST_P(ThemeTest, UnchosenMarksShowOnThePage) {
    launch();
    connectDevice();
    c().nextButtonPressed();
    q().setOutputMode(OutputMode::LongShort);
    q().setShortEnabled(false);
    q().setLongEnabled(false);
    WizardDriver::spin(20);
    int marks = 0;
    for (QAbstractButton* b : c().currentPanel()->widget()->findChildren<QAbstractButton*>()) {
        const QRect mark = FocusRing::markRect(b);
        if (mark.isEmpty() || b->isChecked() || !b->isVisible())
            continue;
        ++marks;
        const QImage image = b->grab().toImage();
        const qreal scale = image.devicePixelRatio();
        const QColor page = PagePalette::behind(b);
        double best = 1.0;
        for (int y = mark.top(); y <= mark.bottom(); ++y)
            for (int x = mark.left(); x <= mark.right(); ++x)
                best = std::max(best, PagePalette::contrast(image.pixelColor(QPoint(x, y) * scale), page));
        EXPECT_GE(best, PagePalette::markContrast) << describe(b);
    }
    EXPECT_EQ(marks, 3); // Direct Mode and the two outputs
}

INSTANTIATE_TEST_SUITE_P(Palettes, ThemeTest, ::testing::Values("light", "dark"),
                         [](const auto& info) { return std::string(info.param); });

// The desktop switching between light and dark while the window is open: the page, the page
// list and the current page follow at once.
TEST_F(WizardTest, ThePageFollowsADesktopPaletteChangeWhileOpen) {
    const QPalette before = QApplication::palette();
    QApplication::setPalette(TestPalettes::light());
    launch();
    connectDevice();
    c().nextButtonPressed();
    for (const QPalette& desktop : {TestPalettes::dark(), TestPalettes::light()}) {
        QApplication::setPalette(desktop);
        WizardDriver::spin(20);
        EXPECT_EQ(PagePalette::behind(c().currentPanel()->widget()), desktop.color(QPalette::Base));
        EXPECT_EQ(c().currentPanel()->widget()->palette().color(QPalette::WindowText),
                  desktop.color(QPalette::Text));
        EXPECT_EQ(PagePalette::behind(c().pageLabel(wizardState::Welcome)), desktop.color(QPalette::Window));
        const QColor current = PagePalette::behind(c().pageLabel(wizardState::Mode));
        EXPECT_NEAR(current.hue(), desktop.color(QPalette::Highlight).hue(), 3);
        EXPECT_GT(expectLegible(window()), 5);
    }
    QApplication::setPalette(before);
}

// Arriving at a page by keyboard, something visible holds the focus and shows the ring: on the
// connect page while connecting (only Cancel in the row) and once connected.
TEST_F(WizardTest, TheFocusIsVisibleOnArrivalAtEveryPage) {
    launch();
    device->setAnswerDelay(std::chrono::milliseconds(200));
    auto expectFocusShown = [&](const char* where) {
        SCOPED_TRACE(where);
        WizardDriver::spin(20);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(focus->isVisible());
        EXPECT_TRUE(window()->isAncestorOf(focus));
        EXPECT_EQ(c().focusRing()->target(), focus);
    };
    expectFocusShown("welcome");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(c().currentState(), wizardState::Connect);
    ASSERT_TRUE(WizardDriver::waitFor([&] { return q().connectionState() == ConnectionStatus::connecting; }));
    expectFocusShown("connecting");
    device->setAnswerDelay(std::chrono::nanoseconds(0));
    ASSERT_TRUE(waitUntilConnected());
    expectFocusShown("connected");
    for (wizardState next :
         {wizardState::Mode, wizardState::Output, wizardState::Calibration, wizardState::Summary}) {
        c().nextButtonPressed();
        ASSERT_EQ(c().currentState(), next);
        expectFocusShown(qPrintable(WizardState::label(next)));
    }
}
