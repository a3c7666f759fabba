/*
 * Moves a standalone tool into an installed Kestrane, tidies up after the move, and provides the
 * styled message boxes these steps use. offerMove checks the layout and asks the user, then waits
 * until Kestrane is closed and checks the Qt version. It copies the program through copyProgram,
 * offers to move the data and to trash the old folder, and starts the copied program detached with
 * "--after-move" and the current process id. The new process calls afterMove, which waits for the
 * old process to end. It trashes the old folder only after mayTrash approves it again from the new
 * location.
 */
#include "runtime/MoveToKestrane.h"

#include "kit/Localize.h"
#include "kit/MessageBox.h"
#include "kit/Widgets.h"
#include "platform/ProcessWait.h"
#include "platform/Trash.h"
#include "runtime/Install.h"
#include "runtime/ProgramCopy.h"
#include "runtime/Transfer.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QThread>

#include <charconv>

namespace orvik {

namespace {

// Matches the 15 seconds that afterMove promises to wait for the old process.
constexpr int kOldProcessWaitMs = 15000;
// With a pause between tries but none after the last, trashing gets nine pauses, 2.7 seconds in
// all, before the warning.
constexpr int kTrashTries = 10;
constexpr int kTrashRetryMs = 300;

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// A folder holding the user's home (or the home itself) is never trashed: ~/bin/Tintrel beside ~/Tintrel.sh
// makes the home folder the tool root.
bool holdsHome(const QString& folder)
{
    // insideOrSame is called with the home as the path, so it is true for the home itself and for
    // every folder above it, such as "/home" or "/".
    return insideOrSame(QDir::homePath(), folder);
}

// "--after-move"'s process id; 0 for anything that is not a 32-bit unsigned decimal number.
quint32 pidArgument(const QString& text)
{
    // from_chars must use up every byte. "123" gives 123, while "12a", "-5", an empty text or a
    // value above 4294967295 give 0.
    const QByteArray digits = text.toLatin1();
    quint32 pid = 0;
    const auto [end, ec] = std::from_chars(digits.constData(), digits.constData() + digits.size(), pid);
    return ec == std::errc() && end == digits.constData() + digits.size() ? pid : 0;
}

// The old tool folder may go to the trash: a folder (not the file system's root, not the home or above it)
// holding the tool's program, and neither the running installation, its own folder nor a folder containing it.
bool mayTrash(const QString& folder)
{
    // This runs in the new process, where toolRoot is now Kestrane's root. So a request naming the
    // installation, any folder holding it, or its own folder is refused, and so is a folder
    // without the tool's program in bin.
    return QFileInfo(folder).isDir() && !QDir(folder).isRoot() && QFileInfo::exists(binFile(folder, toolInfo().name)) &&
           !insideOrSame(toolRoot(), folder) && !samePath(folder, toolRoot()) && !holdsHome(folder) &&
           !samePath(folder, ownDir());
}

// The data transfers as the question lists them: each source (with its filters) and each target.
void describe(const QList<Transfer>& transfers, QStringList& sources, QStringList& targets)
{
    for (const Transfer& t : transfers) {
        // Example: src "C:/T/data" with filters "*.json" and "*.ini" is listed as
        // "C:\T\data\*.json, *.ini" on Windows.
        sources.append(t.nameFilters.isEmpty()
                           ? native(t.src)
                           : native(t.src + QLatin1Char('/') + t.nameFilters.join(QStringLiteral(", "))));
        targets.append(native(t.dst));
    }
}

// Asks whether to move the data along and moves it on Yes.
void offerDataMove(QWidget* parent, const QString& title, const QList<Transfer>& transfers)
{
    QStringList sources;
    QStringList targets;
    describe(transfers, sources, targets);
    const QString question =
        L("Move your data to Kestrane as well?\n\n%1\n->\n%2\n\nFiles already there are kept; new files with the "
          "same name get a suffix like \" (2)\".")
            .arg(sources.join(QLatin1Char('\n')), targets.join(QLatin1Char('\n')));
    // Yes is the default; any other answer, including closing the box, leaves the data where it
    // is.
    if (box(parent, QMessageBox::Question, title, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) !=
        QMessageBox::Yes)
        return;
    TreeStats stats;
    // Every transfer adds into the same TreeStats, so the summary counts all of them together.
    for (const Transfer& t : transfers)
        transferTree(t.src, t.dst, true, stats, t.nameFilters);
    info(parent, title,
         L("Data moved: %1 files, %2 of them renamed, %3 merged, %4 identical skipped.")
             .arg(QString::number(stats.files), QString::number(stats.renamed), QString::number(stats.merged),
                  QString::number(stats.identical)));
    // Only the first twelve failed paths are listed.
    if (!stats.failed.isEmpty())
        warn(parent, title,
             L("Some files could not be moved:\n%1").arg(stats.failed.mid(0, 12).join(QLatin1Char('\n'))));
}

} // namespace

QMessageBox::StandardButton box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                const QString& checkText, bool* checked)
{
    // Only buttons actually present in the box get a translated label; standard buttons missing
    // from this table keep Qt's text.
    static const std::pair<QMessageBox::StandardButton, const char*> kTexts[] = {{QMessageBox::Yes, "Yes"},
                                                                                 {QMessageBox::No, "No"},
                                                                                 {QMessageBox::Ok, "OK"},
                                                                                 {QMessageBox::Cancel, "Cancel"},
                                                                                 {QMessageBox::Retry, "Retry"}};
    QMessageBox b(icon, title, text, buttons, parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    b.setDefaultButton(defaultButton);
    for (const auto& [button, label] : kTexts) {
        if (QAbstractButton* shown = b.button(button))
            shown->setText(L(label));
    }
    // The message box takes ownership of the new check box.
    if (!checkText.isEmpty())
        b.setCheckBox(new QCheckBox(checkText));
    b.setStyleSheet(QString::fromLatin1(kMessageBoxStyle));
    QAbstractButton* clicked = runBox(b);
    // checked is false when no check box was added. If no button was recorded as clicked, the
    // result is NoButton.
    if (checked)
        *checked = b.checkBox() && b.checkBox()->isChecked();
    return clicked ? b.standardButton(clicked) : QMessageBox::NoButton;
}

void info(QWidget* parent, const QString& title, const QString& text)
{
    box(parent, QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void warn(QWidget* parent, const QString& title, const QString& text)
{
    box(parent, QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool offerMove(QWidget* parent, bool* noOffer)
{
    const QString root = kestraneRoot();
    // No offer when there is no installation, when the tool already runs from one, when its
    // program already sits in Kestrane's bin, or when the user opted out.
    if (root.isEmpty() || insideKestrane() || integratedIn(root) || (noOffer && *noOffer))
        return false;
    // Only the standalone layout: the program in "bin" and the launcher in the tool root.
    const QString oldRoot = toolRoot();
    // exeDir equal to toolRoot means the executable is not in a "bin" folder, so the layout does
    // not match.
    if (samePath(exeDir(), oldRoot) || !QFileInfo::exists(rootLauncher(oldRoot)))
        return false;

    const QString name = toolInfo().name;
    const QString title = L("Move into Kestrane");
    bool dontAsk = false;
    const QString offer = L("Kestrane is installed on this PC:\n%1\n\nMove %2 into Kestrane? %2 then starts from "
                            "Kestrane's folder and can be opened directly from Kestrane.")
                              .arg(native(root), name);
    // No is the default here, so Escape or a plain Enter declines. The check box state is read
    // whatever the answer.
    if (box(parent, QMessageBox::Question, title, offer, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
            L("Don't ask again (can be undone in the settings)"), &dontAsk) != QMessageBox::Yes) {
        // "Don't ask again" is stored only on a refusal; ticking it and answering Yes changes
        // nothing.
        if (dontAsk && noOffer)
            *noOffer = true;
        return false;
    }
    // The warning comes back after each Retry while Kestrane is still found. Cancel or closing the
    // box ends the move before anything is copied.
    while (kestraneRunning()) {
        if (box(parent, QMessageBox::Warning, title, L("Kestrane is running. Please close Kestrane first."),
                QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry) != QMessageBox::Retry)
            return false;
    }
    QString error;
    // The Qt check runs first, so nothing is copied into a Kestrane with an older Qt than this
    // build's. copyProgram undoes its own partial work and fills error.
    if (!qtCompatible(root, error) || !copyProgram(root, error)) {
        warn(parent, title, error);
        return false;
    }

    const QList<Transfer> transfers = dataTransfers(oldRoot, oldRoot, root, root + QLatin1Char('/') + name);
    if (!transfers.isEmpty())
        offerDataMove(parent, title, transfers);
    // A standalone copy unpacked as Kestrane's folder named after the tool becomes the installation's own folder,
    // which holds the settings from now on.
    const bool trashOld = !holdsHome(oldRoot) && !samePath(oldRoot, root + QLatin1Char('/') + name) &&
                          box(parent, QMessageBox::Question, title,
                              L("Delete the old folder?\n\n%1\n\nIt goes to the Recycle Bin.").arg(native(oldRoot)),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    // The old folder is offered for trashing only if it neither holds the home nor is the new own
    // folder root/name, since trashing either would take the home or the new installation's files
    // with it.
    info(parent, title, L("%1 is now part of Kestrane and restarts from there.").arg(name));

    // The new process gets this process's id so it can wait for it. It gets the old root only when
    // the user agreed to trash it.
    QStringList arguments{QStringLiteral("--after-move"), QString::number(QCoreApplication::applicationPid())};
    if (trashOld)
        arguments << QStringLiteral("--trash-old") << native(oldRoot);
    const QString program = binFile(root, name);
    // The program starts in Kestrane's bin folder as its working folder. A failed start is only
    // reported: true still tells the caller to quit, because the program was already copied.
    if (!QProcess::startDetached(program, arguments, root + QStringLiteral("/bin")))
        warn(parent, title, L("Could not start %1.").arg(native(program)));
    return true;
}

void afterMove(const QStringList& arguments, QWidget* parent)
{
    // Without "--after-move" this is an ordinary start and nothing happens.
    const qsizetype at = arguments.indexOf(QStringLiteral("--after-move"));
    if (at < 0)
        return;
    // A malformed id reaches waitForProcessEnd as 0.
    if (at + 1 < arguments.size())
        platform::waitForProcessEnd(pidArgument(arguments[at + 1]), kOldProcessWaitMs);

    const qsizetype trash = arguments.indexOf(QStringLiteral("--trash-old"));
    // A "--trash-old" flag with no path after it is ignored.
    if (trash < 0 || trash + 1 >= arguments.size())
        return;
    const QString old = clean(arguments[trash + 1]);
    // The path comes from the command line, so this process checks it again with its own view of
    // the installation.
    if (!mayTrash(old))
        return;
    // Up to kTrashTries attempts; only when all fail is the user warned.
    for (int attempt = 1; attempt <= kTrashTries; ++attempt) {
        if (platform::moveToTrash(old).ok)
            return;
        if (attempt < kTrashTries)
            QThread::msleep(kTrashRetryMs);
    }
    warn(parent, toolInfo().name, L("The old folder could not be moved to the Recycle Bin:\n%1").arg(native(old)));
}

} // namespace orvik
