// Writes what the operator sees to the build folder, in German, English and French on both screens, for a
// person to look at: the picture view with the camera menu and the settings panel, the camera grid
// standalone and integrated, the card-set list and the card-set editor.
#include "app/Menu.h"
#include "app/Session.h"
#include "app/cardsets/CardEditor.h"
#include "app/cardsets/CardSets.h"
#include "app/cardsets/CardSetsWindow.h"
#include "app/support/SessionFixture.h"
#include "kit/IconButton.h"
#include "kit/SettingsPanel.h"
#include "kit/Style.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

const char* const kLanguages[3] = {"de", "en", "fr"};

// A picture with a colour ramp, standing in for a camera still.
QImage still(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(40 + 180 * x / width, 60 + 150 * y / height, 120));
    return image;
}

class Screenshots : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        QDir().mkpath(dir());
    }

    static QString dir() { return QStringLiteral(TINTREL_BINARY_DIR "/screenshots"); }

    // Each language on each screen: the tool placed there, then `shoot` returns the picture to keep.
    void forEach(const char* name, const std::function<QImage(Session&)>& shoot)
    {
        const QList<QScreen*> screens = QGuiApplication::screens();
        for (int lang = 0; lang < 3; ++lang)
            for (int i = 0; i < screens.size(); ++i) {
                orvik::g_lang = lang;
                session->panel->setLanguage(lang);
                session->panel->relocalize();
                session->shell.placeOnScreen(i);
                const QImage image = shoot(*session);
                const QString file = QStringLiteral("%1/%2-%3-%4.png")
                                         .arg(dir(), name, kLanguages[lang])
                                         .arg(screens[i]->geometry().height());
                EXPECT_TRUE(image.save(file)) << file.toStdString();
            }
    }

    // The rows a camera operator would have after a while: pictures, a LUT file, an Auto-LUT, an edit.
    void fillRows(bool integrated)
    {
        Menu& menu = *session->menu;
        menu.integrated = integrated;
        menu.stillsAllowed = integrated;
        const char* ids[4] = {"CamMain", "CamPrompter", "CamOverhead", "CamDroid"};
        const char* names[4] = {"Main camera", "Prompter", "Overhead", "Droid"};
        for (int i = 0; i < 4; ++i) {
            Row& r = menu.rows[i];
            if (integrated) {
                r.camId = ids[i];
                r.name = names[i];
            }
            if (i != 3) {
                r.display = still(192, 108);
                r.picturePath = QStringLiteral("/stills/%1-261217-0930.png").arg(ids[i]);
            }
        }
        menu.rows[0].hostCurrent = integrated;
        menu.rows[0].lutPath = "/luts/CamMain-Studio.cube";
        menu.rows[1].autoLut = true;
        menu.rows[1].changed = true;
        menu.rows[2].gain = 112;
        menu.rows[2].gamma = -0.25;
        menu.rows[2].rotated = true;
        menu.rows[0].linked = integrated;
        menu.shown = {{0, false}, {1, true}};
        if (integrated) {
            menu.rows[3].busy = true;
            menu.rows[3].busyText = QStringLiteral("Still 2/3");
            menu.rows[3].progress = 0.4;
            menu.rows[2].liveResult = true;
        }
        menu.rebuild();
    }
};

// The floating windows painted over the view where they stand on the screen.
QImage composite(QWidget& view, std::initializer_list<QWidget*> windows)
{
    QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QPainter p(&image);
    for (QWidget* w : windows)
        if (w->isVisible())
            p.drawPixmap(w->pos() - view.pos(), w->grab());
    return image;
}

QImage onDark(QWidget& w)
{
    QImage image(w.size(), QImage::Format_RGB32);
    image.fill(QColor(70, 80, 90));
    QPainter p(&image);
    p.drawPixmap(0, 0, w.grab());
    return image;
}

TEST_F(Screenshots, PictureViewWithMenuAndSettings)
{
    forEach("view", [this](Session& s) {
        fillRows(false);
        s.view.setTiles({{still(1920, 1080), 1}});
        s.shell.placeOnScreen(s.shell.monitor);
        s.panel->hide();
        s.menu->settingsButton->click();
        EXPECT_TRUE(s.panel->isVisible());
        return composite(s.view, {s.menu.get(), s.panel.get()});
    });
}

TEST_F(Screenshots, CameraGridStandalone)
{
    forEach("grid-standalone", [this](Session& s) {
        fillRows(false);
        return onDark(*s.menu);
    });
}

TEST_F(Screenshots, CameraGridIntegrated)
{
    forEach("grid-integrated", [this](Session& s) {
        fillRows(true);
        return onDark(*s.menu);
    });
}

TEST_F(Screenshots, CardSetList)
{
    forEach("cardsets", [](Session& s) {
        s.toggleCardSets();
        QImage image = onDark(*s.cardSetsWindow);
        s.cardSetsWindow->hide();
        return image;
    });
}

TEST_F(Screenshots, CardSetEditor)
{
    forEach("editor", [](Session& s) {
        s.editCardSet(orvik::g_lang < int(g_cardSets.size()) ? orvik::g_lang : -1);
        QImage image = onDark(*s.cardEditor);
        s.cardEditor->hide();
        return image;
    });
}

} // namespace
