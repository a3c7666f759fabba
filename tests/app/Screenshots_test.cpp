// Writes what the operator sees to the build folder, in German, English and French on both screens, for a
// person to look at: the picture view with the camera menu and the settings panel, the camera grid
// standalone and integrated, the card-set list and editor, the file dialogs and the pop-ups. Each picture is
// checked as well: nothing in it cut off, every text standing out from what lies behind it.
#include "app/Menu.h"
#include "app/Session.h"
#include "app/cardsets/CardEditor.h"
#include "app/cardsets/CardSets.h"
#include "app/cardsets/CardSetsWindow.h"
#include "app/support/Buttons.h"
#include "app/support/CutOff.h"
#include "app/support/Files.h"
#include "app/support/Legible.h"
#include "app/support/OpenPopups.h"
#include "app/support/SessionFixture.h"
#include "kit/IconButton.h"
#include "kit/Localize.h"
#include "kit/SettingsPanel.h"
#include "kit/Style.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTreeView>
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

    // Each language on each screen: the tool placed there, then `shoot` checks what it shows and returns the
    // picture to keep.
    void forEach(const char* name, const std::function<QImage(Session&)>& shoot)
    {
        const QList<QScreen*> screens = QGuiApplication::screens();
        for (int lang = 0; lang < 3; ++lang)
            for (int i = 0; i < screens.size(); ++i) {
                orvik::setLanguage(lang);
                session->panel->setLanguage(lang);
                session->panel->relocalize();
                session->shell.placeOnScreen(i);
                const QString file = QStringLiteral("%1/%2-%3-%4.png")
                                         .arg(dir(), name, kLanguages[lang])
                                         .arg(screens[i]->geometry().height());
                m_shot = file.toStdString();
                const QImage image = shoot(*session);
                EXPECT_TRUE(image.save(file)) << m_shot;
            }
    }

    // The picture being taken, to name in a failure.
    const std::string& shot() const { return m_shot; }

    // What `picture` shows of `window`, whose top left corner lies at `at` in it: nothing cut off, every text
    // readable.
    void expectWholeAndReadable(const QImage& picture, QWidget& window, QPoint at = {}) const
    {
        for (const std::string& cut : cutOff(window))
            ADD_FAILURE() << shot() << ": " << cut;
        legible::expectTextsReadable(picture, window, at, shot(), faintByDesign);
    }

    // Texts drawn fainter on purpose: those of inactive controls, and the accent: lilac text, or white on lilac as
    // on a checked button.
    static bool faintByDesign(const QWidget& w)
    {
        const QPalette& p = w.palette();
        const auto* button = qobject_cast<const QAbstractButton*>(&w);
        return !w.isEnabled() || (button && button->isChecked()) || p.color(w.foregroundRole()) == orvik::kLilac ||
               p.color(w.backgroundRole()) == orvik::kLilac;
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

private:
    std::string m_shot;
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
        const QImage image = composite(s.view, {s.menu.get(), s.panel.get()});
        expectWholeAndReadable(image, *s.menu, s.menu->pos() - s.view.pos());
        expectWholeAndReadable(image, *s.panel, s.panel->pos() - s.view.pos());
        return image;
    });
}

TEST_F(Screenshots, CameraGridStandalone)
{
    forEach("grid-standalone", [this](Session& s) {
        fillRows(false);
        const QImage image = onDark(*s.menu);
        expectWholeAndReadable(image, *s.menu);
        return image;
    });
}

TEST_F(Screenshots, CameraGridIntegrated)
{
    forEach("grid-integrated", [this](Session& s) {
        fillRows(true);
        const QImage image = onDark(*s.menu);
        expectWholeAndReadable(image, *s.menu);
        return image;
    });
}

TEST_F(Screenshots, CardSetList)
{
    forEach("cardsets", [this](Session& s) {
        s.toggleCardSets();
        QImage image = onDark(*s.cardSetsWindow);
        expectWholeAndReadable(image, *s.cardSetsWindow);
        s.cardSetsWindow->hide();
        return image;
    });
}

TEST_F(Screenshots, CardSetEditor)
{
    forEach("editor", [this](Session& s) {
        s.editCardSet(orvik::g_lang < int(g_cardSets.size()) ? orvik::g_lang : -1);
        QImage image = onDark(*s.cardEditor);
        expectWholeAndReadable(image, *s.cardEditor);
        s.cardEditor->hide();
        return image;
    });
}

// Each file dialog as the first row's button in the camera menu opens it, over a data folder with some files,
// and the menu of its file list.
TEST_F(Screenshots, FileDialogs)
{
    fillDataFolder(orvik::dataDir());
    Menu& menu = *session->menu;
    menu.integrated = true;
    menu.rows[0].lutPath = orvik::dataDir() + "/Warm.look.cube";
    const struct {
        const char *tip, *name;
    } dialogs[] = {{"Load file", "dialog-load-file"}, {"Load LUT", "dialog-load-lut"}, {"Save LUT", "dialog-save-lut"}};
    const auto open = [](Session& s, const char* tip, const std::function<QImage(QFileDialog&)>& shoot) {
        QImage image;
        withFileDialog(qobject_cast<QAbstractButton*>(withTip(*s.menu, orvik::L(tip))),
                       [&](QFileDialog& dialog) { image = shoot(dialog); });
        return image;
    };
    for (const auto& d : dialogs)
        forEach(d.name, [&](Session& s) {
            return open(s, d.tip, [this](QFileDialog& f) {
                const QImage image = f.grab().toImage();
                expectWholeAndReadable(image, f);
                return image;
            });
        });
    forEach("dialog-files-menu", [&](Session& s) {
        return open(s, "Load LUT", [this](QFileDialog& dialog) {
            QImage image;
            withContextMenu(dialog.findChild<QTreeView*>()->viewport(), [&](QMenu& popup) {
                image = popup.grab().toImage();
                legible::expectMenuReadable(popup, shot());
            });
            return image;
        });
    });
}

// The pop-ups of the dark camera menu, an adjustment's context menu and a camera's result choice, and the context
// menu of a field in the light card-set editor.
TEST_F(Screenshots, PopUps)
{
    fillRows(true);
    forEach("popup-adjustment-menu", [this](Session& s) {
        QImage image;
        withContextMenu(s.menu->findChild<QAbstractSpinBox*>(), [&](QMenu& popup) {
            image = popup.grab().toImage();
            legible::expectMenuReadable(popup, shot());
        });
        return image;
    });
    forEach("popup-result-choice", [this](Session& s) {
        QImage image;
        withDropDown(s.menu->rows[0].modeBox, [&](QAbstractItemView& list) {
            image = list.window()->grab().toImage();
            legible::expectListReadable(list, false, shot());
        });
        return image;
    });
    forEach("popup-editor-menu", [this](Session& s) {
        s.editCardSet(0);
        QImage image;
        withContextMenu(s.cardEditor->findChild<QLineEdit*>(), [&](QMenu& popup) {
            image = popup.grab().toImage();
            legible::expectMenuReadable(popup, shot());
        });
        s.cardEditor->hide();
        return image;
    });
}

} // namespace
