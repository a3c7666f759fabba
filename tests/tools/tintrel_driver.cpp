// The program itself with an outside driver, for the tests that use it as an operator would: the file named
// by TINTREL_DRIVER receives commands, one per line, which the program reads as they are appended:
//   answer <text>      queues the answer to the next modal dialog: the text of a message box's button as it
//                      reads (Qt's "&Yes" is "Yes"), or the name typed into a file dialog before Save or Open is
//                      pressed; empty presses Escape, or Cancel in a file dialog. Unanswered dialogs get the same.
//                      The question a file dialog asks about the typed name takes the next answer, and a dialog
//                      still open after it the one after.
//   click apply <row>  clicks the apply button of a camera row of the menu.
// Every message box shown goes to standard error as runBox describes it to tests, every file dialog as
// "DIALOG|<title>|<proposed file>". TINTREL_TEST_BOXES must not be set.
#include "app/QMain.h"
#include "kit/IconButton.h"
#include "kit/MessageBox.h"
#include "tests/app/support/Boxes.h"
#include "tests/app/support/FileDialogInput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace {

void report(const QString& line)
{
    const QByteArray bytes = (line + '\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

class Driver : public QObject {
public:
    explicit Driver(QString commands) : m_file(std::move(commands))
    {
        // Two timers: a click runs a dialog's event loop inside the command timer, which Qt does not fire again
        // until the click returns; the answers come from the other.
        connect(&m_commands, &QTimer::timeout, this, [this] { readCommands(); });
        connect(&m_modals, &QTimer::timeout, this, [this] { answerModal(); });
        m_commands.start(5);
        m_modals.start(5);
    }

private:
    void readCommands()
    {
        if (!m_file.isOpen() && !m_file.open(QIODevice::ReadOnly))
            return;
        m_pending += m_file.readAll();
        while (m_pending.contains('\n')) {
            const int end = int(m_pending.indexOf('\n'));
            const QString line = QString::fromUtf8(m_pending.left(end));
            m_pending.remove(0, end + 1);
            run(line);
        }
    }

    void run(const QString& line)
    {
        if (line.startsWith(QLatin1String("answer"))) {
            m_answers << line.mid(7);
            return;
        }
        const QStringList words = line.split(' ');
        if (words.size() == 3 && words[0] == "click" && words[1] == "apply")
            clickApply(words[2].toInt());
    }

    static void clickApply(int row)
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            int seen = 0;
            for (auto* b : window->findChildren<orvik::IconButton*>())
                if (b->iconKind == orvik::Icon::ApplyToHost && seen++ == row) {
                    b->click();
                    return;
                }
        }
        report(QStringLiteral("DRIVER|no apply button for row %1").arg(row));
    }

    void answerModal()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->property("driven").toBool())
            return;
        modal->setProperty("driven", true);
        const QString answer = m_answers.isEmpty() ? QString() : m_answers.takeFirst();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            report(orvik::boxLine(*box));
            // A file dialog that stays open after its question is answered again.
            if (auto* dialog = qobject_cast<QFileDialog*>(box->parentWidget()))
                dialog->setProperty("driven", false);
            QTimer::singleShot(0, box, [box, answer] { answerBox(*box, answer); });
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            report(QStringLiteral("DIALOG|%1|%2").arg(dialog->windowTitle(), dialog->selectedFiles().value(0)));
            answerFileDialog(*dialog, answer);
        }
    }

    QFile m_file;
    QByteArray m_pending;
    QStringList m_answers;
    QTimer m_commands;
    QTimer m_modals;
};

void startDriver()
{
    auto* driver = new Driver(qEnvironmentVariable("TINTREL_DRIVER"));
    driver->setParent(QCoreApplication::instance());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)

int main(int argc, char** argv)
{
    return qMain(argc, argv);
}
