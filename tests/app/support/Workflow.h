#pragma once
// A session over a runtime of its own with a private data folder, for driving the camera workflows in process,
// and helpers that answer the modal dialogs those workflows open.

#include "app/Menu.h"
#include "app/Session.h"
#include "app/cardsets/CardSets.h"
#include "app/support/SessionFixture.h"
#include "kit/Localize.h"
#include "kit/SettingsPanel.h"
#include "kit/Style.h"
#include "runtime/Channel.h"
#include "runtime/ToolRuntime.h"
#include "tests/app/support/Boxes.h"
#include "tests/app/support/FileDialogInput.h"
#include "tests/app/support/Files.h"
#include "tests/support/HostPipe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// Answers the modal dialogs that open while it lives, in order. For a message box an answer is the text of
// the button to click as it reads (Qt's "&Yes" is "Yes"; "" presses Escape); for a file dialog the name to
// type before Save or Open is pressed ("" presses Cancel). The question a file dialog asks about the typed name
// takes the next answer, and a dialog still open after it the one after. Once the answers are used up, boxes
// get Escape and file dialogs Cancel.
class Modals {
public:
    struct Seen {
        bool fileDialog = false;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;                        // box text, or the file the dialog proposed
        QString informative;                 // box only
        QString styleSheet;                  // box only
        QStringList buttons;                 // box only
        QString defaultButton, escapeButton; // box only
        QString directory;                   // file dialog only
    };

    explicit Modals(QStringList answers = {}) : answers_(std::move(answers))
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] { answer(); });
        poll_.start(5);
    }

    std::vector<Seen> seen;

private:
    QString next() { return answers_.isEmpty() ? QString() : answers_.takeFirst(); }

    void answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->property("answered").toBool())
            return;
        modal->setProperty("answered", true);
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            Seen s;
            s.icon = box->icon();
            s.title = box->windowTitle();
            s.text = box->text();
            s.informative = box->informativeText();
            s.styleSheet = box->styleSheet();
            for (QAbstractButton* b : box->buttons())
                s.buttons << b->text();
            if (box->defaultButton())
                s.defaultButton = box->defaultButton()->text();
            if (box->escapeButton())
                s.escapeButton = box->escapeButton()->text();
            seen.push_back(s);
            // A file dialog that stays open after its question is answered again.
            if (auto* dialog = qobject_cast<QFileDialog*>(box->parentWidget()))
                dialog->setProperty("answered", false);
            answerBox(*box, next());
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            Seen s;
            s.fileDialog = true;
            s.title = dialog->windowTitle();
            s.text = dialog->selectedFiles().value(0);
            s.directory = dialog->directory().absolutePath();
            seen.push_back(s);
            answerFileDialog(*dialog, next());
        }
    }

    QStringList answers_;
    QTimer poll_;
};

// A session over a runtime of its own with a private data folder, which a test may connect to Kestrane.
class WorkflowTest : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        orvik::g_lang = 1;
        session->shell.placeOnScreen(0);
        session->menu->rebuild();
    }
    void TearDown() override
    {
        orvik::setLanguage(1); // Qt's own texts too, for the next test in this process
        SessionFixture::TearDown();
    }

    // Switches the language as the operator does, in the settings panel.
    void speak(int lang)
    {
        session->panel->languageBox->setCurrentIndex(lang);
        ASSERT_EQ(orvik::g_lang, lang);
    }

    // German, French, then English, each on every screen with the tool placed there; `look` gets the screen and
    // a name of the round for its messages.
    void forEachLanguageAndScreen(const std::function<void(const QScreen* screen, const std::string& where)>& look)
    {
        for (int lang : {0, 2, 1})
            for (int i = 0; i < int(QGuiApplication::screens().size()); ++i) {
                speak(lang);
                session->shell.placeOnScreen(i);
                const QScreen* screen = QGuiApplication::screens().at(i);
                look(screen,
                     orvik::langCode(lang).toStdString() + " at " + std::to_string(screen->geometry().height()));
            }
    }

    // Gives the runtime a channel to Kestrane as an integrated start would, with this start message.
    orvik::Channel& connect(const QJsonObject& start)
    {
        runtime.channel = std::make_unique<orvik::Channel>("Tintrel", "0.6 alpha");
        runtime.channel->startMsg = start;
        return *runtime.channel;
    }

    QString dataDir() const { return temp.path() + QStringLiteral("/LUTs"); }
    QString at(const QString& name) const { return temp.filePath(name); }

    // A picture file of one colour.
    QString pictureFile(const QString& name, QSize size, QColor colour) const
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = at(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    Menu& menu() { return *session->menu; }
    Row& row(int i) { return session->menu->rows[i]; }

    HostPipe host; // standard input of the channel that connect() opens
};
