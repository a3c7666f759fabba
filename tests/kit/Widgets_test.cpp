/*
 * Tests LightWindow, the frameless tool window, along with the Cell and CheckBadge widgets and the
 * askYesNo dialog. Built builds its content the way application windows do: clearAll first, then
 * frameLayout with a title, content, addClose at the window's scale and finish. Screenshots are
 * checked at points derived from the scale to cover the rounded frame, transparent corners, close
 * button and outline. Other tests cover fitting to content on 1080-line and 2160-line screens,
 * dragging, closing, a deferred rebuild started from a child's handler, and a clearAll under an
 * open dialog. The message box tests call whenBoxOpens before askYesNo blocks, so a polling timer
 * answers the modal box from inside its event loop.
 */
#include "kit/IconButton.h"
#include "kit/Localize.h"
#include "kit/Style.h"
#include "kit/Widgets.h"
#include "support/Pixels.h"
#include "support/Screens.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

using orvik::LightWindow;
using pixels::near;
using pixels::text;

// A light window built the way the application's windows build themselves, with a fixed-size
// block of content and a button that asks for a rebuild of the whole window.
class Built : public LightWindow {
public:
    // The fixed content size; the fitted window width is 20 * scale + 200 + 20 * scale.
    QSize content{200, 100};
    int builds = 0;
    int closes = 0;
    // Records inChildHandler() during the rebuild button's click, before the deferred rebuild
    // runs.
    bool childHandlerSeen = false;
    QPushButton* rebuildButton = nullptr;
    QLabel* hiddenNote = nullptr; // content the window keeps hidden

    void build()
    {
        // clearAll first, so a repeated build replaces the content rather than adding to it; the
        // title from frameLayout becomes layout item 0.
        clearAll();
        ++builds;
        QVBoxLayout* layout = frameLayout(QStringLiteral("Colour card sets"));
        auto* block = new QWidget(this);
        block->setFixedSize(content);
        layout->addWidget(block);
        rebuildButton = new QPushButton(QStringLiteral("Rebuild"), this);
        layout->addWidget(rebuildButton);
        hiddenNote = new QLabel(QStringLiteral("Shown only on demand"), this);
        layout->addWidget(hiddenNote);
        // Hidden after being added, so the tests can check that a rebuild does not show it.
        hiddenNote->hide();
        // The click handler runs inside the button, so the rebuild waits for the next turn.
        connect(rebuildButton, &QPushButton::clicked, this, [this] {
            childHandlerSeen = inChildHandler();
            QTimer::singleShot(0, this, [this] { build(); });
        });
        // The close button goes in last, after the content, and finish then fixes the window to
        // its size hint.
        addClose(scale);
        finish();
    }

    void closeClicked() override
    {
        ++closes;
        // The base implementation hides the window; the close test sees it invisible with the
        // content still built.
        LightWindow::closeClicked();
    }
};

TEST(LightWindow, FrameIsRoundedWithTransparentCornersAndCloseButtonAcrossTheTopEdge)
{
    // The close button's left edge is int(width - 3s - 18s) - int(26s). At scale 1.5: int(600 -
    // 4.5 - 27) = 568, and 568 - 39 gives 529. At scale 0.6: 227 - 15 gives 212. Its top is at y =
    // 1.
    struct Case {
        double scale;
        QSize size;
        QPoint close; // the close button's position
    } const cases[] = {
        {1.0, {400, 300}, {353, 1}},
        {1.5, {600, 450}, {529, 1}}, // 2160 lines at Medium
        {0.6, {240, 180}, {212, 1}},
    };
    for (const Case& c : cases) {
        LightWindow w;
        w.scale = c.scale;
        w.addClose(c.scale);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.resize(c.size);
        const std::string name = "scale " + std::to_string(c.scale);
        // Truncated, so the side is 39 at scale 1.5 and 15 at scale 0.6.
        const int side = int(26 * c.scale);
        EXPECT_EQ(w.closeButton->size(), QSize(side, side)) << name;
        EXPECT_EQ(w.closeButton->side, side) << name;
        EXPECT_EQ(w.closeButton->pos(), c.close) << name;

        // Just inside each corner of the frame rectangle, outside its rounding and its rim.
        const double s = c.scale;
        // The frame is inset 3s on the sides, 13s at the top and 3s at the bottom. Points 1.2s
        // inside its corners fall in the rounding and must be fully transparent, like the band
        // above it.
        const QRectF frame(3 * s, 13 * s, c.size.width() - 6 * s, c.size.height() - 16 * s);
        const double in = 1.2 * s;
        const QPointF corners[] = {{0, 0},
                                   frame.topLeft() + QPointF(in, in),
                                   frame.topRight() + QPointF(-in, in),
                                   frame.bottomRight() + QPointF(-in, -in),
                                   frame.bottomLeft() + QPointF(in, -in)};
        const QImage img = pixels::shot(w);
        for (const QPointF& corner : corners) {
            const QPoint at(int(corner.x()), int(corner.y()));
            EXPECT_EQ(img.pixelColor(at).alpha(), 0) << name << ": corner (" << at.x() << "," << at.y() << ")";
        }
        EXPECT_EQ(img.pixelColor(c.size.width() / 4, int(frame.top() / 2)).alpha(), 0)
            << name << ": band above the frame";
        const QPoint middle(c.size.width() / 2, c.size.height() / 2);
        EXPECT_TRUE(near(img.pixelColor(middle), QColor(245, 245, 245)))
            << name << ": " << text(img.pixelColor(middle));
        // The frame's left edge is a dark, mostly opaque outline, and a point a quarter side left
        // of the close button's centre is red.
        const QColor edge = img.pixelColor(int(frame.left()), middle.y());
        EXPECT_TRUE(edge.alpha() > 150 && edge.red() < 140) << name << ": outline " << text(edge);
        const QPoint closeCentre = w.closeButton->geometry().center();
        EXPECT_TRUE(near(img.pixelColor(closeCentre.x() - side / 4, closeCentre.y()), orvik::kRed))
            << name << ": close button";
    }
}

TEST(LightWindow, FrameLayoutAndFinishFitTheWindowToItsContentOnBothScreens)
{
    for (int lines : {1080, 2160}) {
        // ofHeight gives null when no screen of that height exists, and the test then stops.
        const QScreen* screen = screens::ofHeight(lines);
        ASSERT_TRUE(screen);
        Built w;
        w.move(screen->geometry().topLeft() + QPoint(100, 100));
        w.scale = orvik::U(screen);
        w.build();
        const double s = w.scale;
        const std::string name = std::to_string(lines) + " lines";

        const QVBoxLayout* layout = qobject_cast<QVBoxLayout*>(w.layout());
        ASSERT_TRUE(layout) << name;
        // Margins and spacing scale with the screen: 20/29/20/18 and 10 at scale 1.
        EXPECT_EQ(layout->contentsMargins(), QMargins(int(20 * s), int(29 * s), int(20 * s), int(18 * s))) << name;
        EXPECT_EQ(layout->spacing(), int(10 * s)) << name;
        const auto* title = qobject_cast<QLabel*>(layout->itemAt(0)->widget());
        ASSERT_TRUE(title) << name;
        EXPECT_EQ(title->objectName(), "title");
        EXPECT_EQ(title->text(), "Colour card sets");

        // finish fixes the size to the size hint, so the minimum and maximum are equal.
        EXPECT_EQ(w.minimumSize(), w.maximumSize()) << name << ": fixed size";
        EXPECT_EQ(w.size(), w.sizeHint()) << name;
        EXPECT_EQ(w.width(), int(20 * s) + 200 + int(20 * s)) << name;
        const QRect closeAt = w.closeButton->geometry();
        // The close button's right edge sits 3s + 18s in from the window's right edge.
        EXPECT_EQ(closeAt.right() + 1, int(w.width() - 3 * s - 18 * s)) << name;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_EQ(w.screen(), screen) << name;
        // The close button is above the content at its own centre.
        EXPECT_EQ(w.childAt(closeAt.center()), w.closeButton) << name << ": close button above the content";
        EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(w.windowType(), Qt::Tool);
        EXPECT_TRUE(w.testAttribute(Qt::WA_TranslucentBackground));
    }
}

TEST(LightWindow, DragsAnywhereOffTheControls)
{
    Built w;
    w.build();
    w.move(300, 200);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    // The title label ignores the mouse, so its press, moves and release reach the window.
    QLabel* title = w.findChild<QLabel*>("title");
    const QPoint grip = title->rect().center();
    QTest::mousePress(title, Qt::LeftButton, {}, grip);
    EXPECT_TRUE(w.dragging);
    EXPECT_EQ(w.dragOffset, title->mapToGlobal(grip) - QPoint(300, 200));
    QTest::mouseMove(title, grip + QPoint(30, 20));
    EXPECT_EQ(w.pos(), QPoint(330, 220));
    QTest::mouseMove(title, grip + QPoint(-50, 5)); // relative to the moved window
    EXPECT_EQ(w.pos(), QPoint(280, 225));
    QTest::mouseRelease(title, Qt::LeftButton, {}, grip + QPoint(-50, 5));
    EXPECT_FALSE(w.dragging);
    QTest::mouseMove(title, grip + QPoint(40, 40));
    EXPECT_EQ(w.pos(), QPoint(280, 225)) << "no move after the release";

    // A press on the window's own free area drags as well, with any button.
    QTest::mousePress(&w, Qt::RightButton, {}, QPoint(10, 30));
    QTest::mouseMove(&w, QPoint(15, 40));
    EXPECT_EQ(w.pos(), QPoint(285, 235));
    QTest::mouseRelease(&w, Qt::RightButton, {}, QPoint(15, 40));

    // A control keeps its press.
    QTest::mousePress(w.rebuildButton, Qt::LeftButton);
    EXPECT_FALSE(w.dragging);
    QTest::mouseMove(w.rebuildButton, QPoint(2, 2));
    EXPECT_EQ(w.pos(), QPoint(285, 235));
    QTest::mouseRelease(w.rebuildButton, Qt::LeftButton);
}

TEST(LightWindow, CloseButtonHidesTheWindowThroughCloseClicked)
{
    Built w;
    w.build();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.closeButton->toolTip(), orvik::L("Close"));
    QTest::mouseClick(w.closeButton, Qt::LeftButton);
    EXPECT_EQ(w.closes, 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.builds, 1) << "closing keeps the content";
}

TEST(LightWindow, ClearAllDeletesTheContentAtOnceAndARebuildFromAChildWaits)
{
    Built w;
    w.build();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QPointer<QPushButton> first = w.rebuildButton;
    const QSize firstSize = w.size();
    const QPoint firstClose = w.closeButton->pos();

    QTest::mouseClick(w.rebuildButton, Qt::LeftButton);
    // The rebuild reaches the handler inside the window's own child, and by the time the click
    // returns it has not yet run.
    EXPECT_TRUE(w.childHandlerSeen) << "the click is handled inside the window's own child";
    EXPECT_EQ(w.builds, 1) << "the rebuild waits for the next turn of the event loop";
    EXPECT_FALSE(w.inChildHandler());
    // QTRY_COMPARE runs the event loop until the queued rebuild happens; the old button is then
    // deleted.
    QTRY_COMPARE(w.builds, 2);
    EXPECT_TRUE(first.isNull());
    // Rebuilt while on screen, the window keeps its size, content and close button.
    EXPECT_EQ(w.size(), firstSize);
    ASSERT_NE(w.rebuildButton, nullptr);
    EXPECT_TRUE(w.rebuildButton->isVisible());
    EXPECT_FALSE(w.hiddenNote->isVisible()) << "a child the window hides stays hidden";
    ASSERT_TRUE(w.closeButton);
    EXPECT_TRUE(w.closeButton->isVisible());
    EXPECT_EQ(w.closeButton->pos(), firstClose);

    // clearAll removes every child widget, the layout and the close button pointer at once.
    w.clearAll();
    EXPECT_TRUE(w.findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(w.layout(), nullptr);
    EXPECT_EQ(w.closeButton, nullptr);
    // placeClose with no close button does nothing, and the next build yields exactly one title.
    w.setFixedSize(300, 200); // a resize without close button places nothing
    w.placeClose();
    w.build();
    EXPECT_EQ(w.builds, 3);
    EXPECT_EQ(w.findChildren<QLabel*>("title").size(), 1);
}

TEST(LightWindow, ClearAllLeavesADialogOpenOverTheWindow)
{
    Built w;
    w.build();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The box is a child of w and runs its own event loop; a clearAll from a timer deletes the
    // content but leaves the box open and still parented to w.
    QPointer<QPushButton> content = w.rebuildButton;
    // A dialog on the stack over the window, while something outside it (a host message) rebuilds the window.
    QMessageBox box(QMessageBox::Information, "Box", "Text", QMessageBox::Ok, &w);
    QPointer<QMessageBox> open = &box;
    bool cleared = false;
    QTimer::singleShot(0, [&] {
        w.clearAll();
        cleared = content.isNull();
        // The QPointer keeps done from running on a box that was deleted.
        if (open)
            open->done(QMessageBox::Ok);
    });
    EXPECT_EQ(box.exec(), QMessageBox::Ok);
    EXPECT_TRUE(cleared);
    EXPECT_EQ(box.parentWidget(), &w);
}

// A cell or badge on a transparent backdrop.
template <class T> struct OnClearBackdrop {
    QWidget host;
    T* widget;

    explicit OnClearBackdrop(QSize size)
    {
        QPalette clear = host.palette();
        clear.setColor(QPalette::Window, Qt::transparent);
        host.setPalette(clear);
        widget = new T(&host);
        widget->resize(size);
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
};

TEST(Cell, RulesAtTheRightAndBottomEdgesAndCornerChildren)
{
    struct Case {
        bool noRight;
        bool noBottom;
    } const cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        OnClearBackdrop<orvik::Cell> cell(QSize(40, 30));
        cell.widget->noRight = c.noRight;
        cell.widget->noBottom = c.noBottom;
        const QImage img = pixels::shot(*cell.widget);
        const std::string name = std::string(c.noRight ? "noRight" : "right") + (c.noBottom ? " noBottom" : " bottom");
        EXPECT_EQ(near(img.pixelColor(39, 10), orvik::kLine, 0), !c.noRight)
            << name << ": " << text(img.pixelColor(39, 10));
        EXPECT_EQ(near(img.pixelColor(10, 29), orvik::kLine, 0), !c.noBottom) << name;
        EXPECT_EQ(img.pixelColor(38, 10).alpha(), 0) << name << ": one pixel wide";
        EXPECT_EQ(img.pixelColor(10, 28).alpha(), 0) << name;
        EXPECT_EQ(img.pixelColor(20, 15).alpha(), 0) << name;
    }

    // Corner children are placed 4 px in from the edges and move on resize. In a 100x50 cell, a
    // 10x8 top-right child sits at (86, 4) and a 6x6 bottom-right child at (90, 40).
    OnClearBackdrop<orvik::Cell> cell(QSize(40, 30));
    auto* eye = new QWidget(cell.widget);
    eye->resize(10, 8);
    auto* badge = new QWidget(cell.widget);
    badge->resize(6, 6);
    cell.widget->topRight = eye;
    cell.widget->bottomRight = badge;
    cell.widget->resize(100, 50);
    EXPECT_EQ(eye->pos(), QPoint(86, 4));
    EXPECT_EQ(badge->pos(), QPoint(90, 40));
}

TEST(CheckBadge, GreenDiscWithWhiteTickOrFaintRing)
{
    OnClearBackdrop<orvik::CheckBadge> badge(QSize(28, 28));
    const QImage off = pixels::shot(*badge.widget);
    // Unchecked, the badge has an empty centre and a faint white ring with alpha above 20 and at
    // most 70.
    EXPECT_EQ(off.pixelColor(14, 14).alpha(), 0) << "no fill when unchecked";
    const QColor ring = off.pixelColor(14, 1);
    EXPECT_TRUE(ring.alpha() > 20 && ring.alpha() <= 70 && ring.red() == 255) << "faint ring " << text(ring);

    // Checked, it draws a green disc with a white tick and leaves its corners transparent.
    badge.widget->checked = true;
    const QImage on = pixels::shot(*badge.widget);
    EXPECT_TRUE(near(on.pixelColor(14, 5), QColor(22, 163, 74))) << text(on.pixelColor(14, 5));
    EXPECT_TRUE(near(on.pixelColor(12, 18), Qt::white)) << "tick " << text(on.pixelColor(12, 18));
    EXPECT_EQ(on.pixelColor(0, 0).alpha(), 0);
}

// Acts on the message box once it is open, so that no box is left hanging.
void whenBoxOpens(std::function<void(QMessageBox&)> act)
{
    // Polls every 5 ms for the active modal QMessageBox. It must be set up before the blocking
    // call, because it fires in the box's event loop. It stops before acting so that act cannot
    // make it fire a second time, and deleteLater frees the parentless timer.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            poll->deleteLater();
            poll->stop();
            act(*box);
        }
    });
    poll->start(5);
}

class AskYesNo : public ::testing::Test {
protected:
    void TearDown() override { orvik::g_lang = 0; }
};

TEST_F(AskYesNo, LooksLightAndAnswersOnlyYesWithYes)
{
    // Only a Yes click returns true. Escape, No, and Enter on the default No button all return
    // false.
    enum class Answer { Escape, ClickYes, ClickNo, Enter };
    struct Case {
        Answer answer;
        bool result;
        const char* name;
    } const cases[] = {{Answer::Escape, false, "Escape"},
                       {Answer::ClickYes, true, "Yes button"},
                       {Answer::ClickNo, false, "No button"},
                       {Answer::Enter, false, "Enter takes the default"}};
    // Language 0 is used for the look checks; TearDown also resets it for the next test.
    orvik::g_lang = 0;
    for (const Case& c : cases) {
        QMessageBox* seen = nullptr;
        QString yesText, noText, style, title, body;
        bool noIsDefault = false;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        Qt::WindowFlags flags;
        // Every value is captured inside the callback, while the box is still open, and checked
        // after askYesNo returns.
        whenBoxOpens([&](QMessageBox& box) {
            seen = &box;
            yesText = box.button(QMessageBox::Yes)->text();
            noText = box.button(QMessageBox::No)->text();
            noIsDefault = box.defaultButton() == box.button(QMessageBox::No);
            style = box.styleSheet();
            title = box.windowTitle();
            body = box.text();
            icon = box.icon();
            flags = box.windowFlags();
            switch (c.answer) {
            case Answer::Escape:
                QTest::keyClick(&box, Qt::Key_Escape);
                break;
            case Answer::ClickYes:
                QTest::mouseClick(box.button(QMessageBox::Yes), Qt::LeftButton);
                break;
            case Answer::ClickNo:
                QTest::mouseClick(box.button(QMessageBox::No), Qt::LeftButton);
                break;
            case Answer::Enter:
                QTest::keyClick(&box, Qt::Key_Return);
                break;
            }
        });
        const bool result = orvik::askYesNo(nullptr, "Delete card set", "Delete card set \"Studio\"?");
        ASSERT_TRUE(seen) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(yesText, orvik::L("Yes")) << c.name;
        EXPECT_EQ(noText, orvik::L("No")) << c.name;
        EXPECT_TRUE(noIsDefault) << c.name;
        EXPECT_EQ(icon, QMessageBox::Question) << c.name;
        EXPECT_EQ(title, "Delete card set");
        EXPECT_EQ(body, "Delete card set \"Studio\"?");
        EXPECT_TRUE(flags.testFlag(Qt::MSWindowsFixedSizeDialogHint)) << c.name;
        // The box's whole style sheet must match this text exactly.
        EXPECT_EQ(style, "QWidget{color:#111;background:#f5f5f5;font-family:'Segoe UI';}"
                         "QPushButton{background:#fff;border:1px solid #9a9a9a;border-radius:5px;padding:4px 14px;}"
                         "QPushButton:hover{border:1px solid rgb(168,85,247);}");
    }
}

TEST_F(AskYesNo, ButtonsFollowTheUiLanguageAndTheBoxIsModalOverItsParent)
{
    // For languages 1 and 2, the Yes and No labels follow L, and the box is modal over the window
    // passed in.
    for (int lang : {1, 2}) {
        orvik::g_lang = lang;
        LightWindow parent;
        parent.resize(300, 200);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        QString yes, no;
        QWidget* owner = nullptr;
        bool modal = false;
        whenBoxOpens([&](QMessageBox& box) {
            yes = box.button(QMessageBox::Yes)->text();
            no = box.button(QMessageBox::No)->text();
            owner = box.parentWidget();
            modal = box.isModal();
            // Closing the box through its window returns false, the same as No.
            box.close(); // the window's close counts as No
        });
        EXPECT_FALSE(orvik::askYesNo(&parent, "Question", "Close anyway?")) << lang;
        EXPECT_EQ(yes, orvik::L("Yes")) << lang;
        EXPECT_EQ(no, orvik::L("No")) << lang;
        EXPECT_EQ(owner, &parent);
        EXPECT_TRUE(modal);
    }
}

} // namespace
