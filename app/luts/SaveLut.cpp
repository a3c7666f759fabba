// Writing a row's LUT: the Save LUT dialog, and Apply, which writes the file the host uses for the camera and
// hands it to Kestrane.
#include "app/FileDialog.h"
#include "app/Menu.h"
#include "app/Messages.h"
#include "app/Session.h"
#include "app/host/HostPaths.h"
#include "app/luts/LutFiles.h"
#include "app/view/Preview.h"
#include "kit/Localize.h"
#include "kit/MessageBox.h"
#include "kit/Widgets.h"
#include "runtime/Channel.h"
#include "runtime/Install.h"
#include "runtime/ToolRuntime.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <charconv>

namespace {

// The fewest digits that give the value back, with "." as decimal point.
QString plainNumber(double v)
{
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return QString::fromLatin1(buf, int(end - buf));
}

QString setupName(const orvik::ToolRuntime& runtime)
{
    return runtime.channel ? runtime.channel->startMsg.value(QStringLiteral("setup")).toString() : QString();
}

// The row's default LUT file in the data folder, which is created first.
QString defaultLutPath(const Row& r, const QString& setup)
{
    const QString dir = orvik::dataDir();
    if (!dir.isEmpty())
        QDir().mkpath(dir);
    return QDir(dir).filePath(defaultLutName(r.camId, setup, r.lutPath));
}

enum class Choice { Overwrite, NewFile, Cancel };

Choice askOverwrite(QWidget* parent, const QString& target)
{
    const QFileInfo info(target);
    QMessageBox box(QMessageBox::Question, orvik::L("Apply LUT"),
                    orvik::L("Overwrite %1 or write to a new file?").arg(info.fileName()), QMessageBox::NoButton,
                    parent);
    box.setInformativeText(
        orvik::L("Overwrite keeps the previous file as %1.").arg(info.completeBaseName() + QStringLiteral(".bak")));
    QPushButton* overwrite = box.addButton(orvik::L("Overwrite"), QMessageBox::AcceptRole);
    QPushButton* newFile = box.addButton(orvik::L("New file ..."), QMessageBox::ActionRole);
    QPushButton* cancel = box.addButton(orvik::L("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(overwrite);
    box.setEscapeButton(cancel);
    box.setStyleSheet(QLatin1String(orvik::kMessageBoxStyle));
    QAbstractButton* answer = orvik::runBox(box);
    if (answer == overwrite)
        return Choice::Overwrite;
    return answer == newFile ? Choice::NewFile : Choice::Cancel;
}

// The file dialog's own question, for a file it did not ask about.
bool confirmReplace(QWidget* parent, const QString& path)
{
    return orvik::askYesNo(parent, orvik::L("Save LUT"),
                           orvik::L("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName()));
}

} // namespace

bool Session::saveLut(int row, const QString& path)
{
    Row& r = menu->rows[row];
    const std::string text = tintrel::writeCube(rowLut(r), QFileInfo(path).completeBaseName().toStdString());
    QString error;
    if (!writeFileAtomically(path, QByteArray::fromStdString(text), error)) {
        showMessage(menu.get(), orvik::L("Save LUT"),
                    orvik::L("The LUT could not be saved:\n%1\n\n%2").arg(QDir::toNativeSeparators(path), error), true);
        return false;
    }
    r.changed = false;
    if (runtime.channel)
        runtime.channel->log(QStringLiteral("info"),
                             QStringLiteral("Tintrel: LUT saved %1 (base %2, gain %3 %, gamma %4, saturation %5)")
                                 .arg(QDir::toNativeSeparators(path),
                                      r.lutPath.isEmpty() ? QStringLiteral("-") : QFileInfo(r.lutPath).fileName(),
                                      QString::number(r.gain), plainNumber(r.gamma), plainNumber(r.saturation)));
    return true;
}

QString Session::saveLutAs(int row)
{
    if (row < 0 || row >= Menu::kRows)
        return {};
    const QString start = defaultLutPath(menu->rows[row], setupName(runtime));
    const QString camId = menu->rows[row].camId;
    QString path = askFile(menu.get(), FileAsk::Save, orvik::L("Save LUT"), start, QStringLiteral("LUT (*.cube)"),
                           QStringLiteral("cube"));
    if (path.isEmpty() || !menu->stillHolds(row, camId))
        return {};
    if (!path.endsWith(QStringLiteral(".cube"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".cube");
        // The dialog gives no suffix to a name with a dot of its own ("grade.v2") and asked about that name only.
        if (QFileInfo::exists(path) && !(confirmReplace(menu.get(), path) && menu->stillHolds(row, camId)))
            return {};
    }
    return saveLut(row, path) ? path : QString();
}

void Session::applyInHost(int row)
{
    orvik::Channel* channel = runtime.channel.get();
    if (!channel || row < 0 || row >= Menu::kRows || menu->rows[row].camId.isEmpty())
        return;
    const Row& r = menu->rows[row];
    const QString camId = r.camId;
    // A start message from Kestrane, handled while a question or dialog below is open, may give the row
    // another camera: that camera's LUT must not go into this camera's file, nor be sent for it.
    const auto sameCamera = [&r, camId] { return r.camId == camId; };
    const QString defaultPath = defaultLutPath(r, setupName(runtime));
    QString target;
    if (!r.hostLutPath.isEmpty() && QFileInfo(r.hostLutPath).isFile())
        target = r.hostLutPath;
    else if (QFileInfo(defaultPath).isFile())
        target = defaultPath;

    QString written;
    if (target.isEmpty()) {
        if (saveLut(row, defaultPath))
            written = defaultPath;
    } else {
        const Choice choice = askOverwrite(menu.get(), target);
        if (!sameCamera())
            return;
        switch (choice) {
        case Choice::NewFile:
            written = saveLutAs(row);
            break;
        case Choice::Overwrite: {
            const QString backup = backupPath(target);
            QString error;
            if (!keepBackup(target, backup, error)) {
                showMessage(menu.get(), orvik::L("Apply LUT"),
                            orvik::L("The previous LUT could not be kept as %1 - nothing was overwritten.")
                                .arg(QDir::toNativeSeparators(backup)),
                            true);
                break;
            }
            channel->log(QStringLiteral("info"),
                         QStringLiteral("Tintrel: previous LUT kept as %1").arg(QDir::toNativeSeparators(backup)));
            if (saveLut(row, target))
                written = target;
            break;
        }
        case Choice::Cancel:
            break;
        }
    }
    if (written.isEmpty() || !sameCamera())
        return;

    const QString lut = hostFormOf(written, hostRoot);
    const QString name = r.name;
    // The answer may come after the windows are gone, when the host ends the channel at the very end.
    const QPointer<Menu> m = menu.get();
    channel->apply({{QStringLiteral("cam"), camId}, {QStringLiteral("lut"), lut}},
                   [m, row, camId, name, lut, written, closed = closedText](const QJsonObject& answer) {
                       const bool ok = answer.value(QStringLiteral("ok")).toBool();
                       const QString text = answer.value(QStringLiteral("text")).toString();
                       if (!m || (!ok && text == closed))
                           return;
                       // After a new context the row may hold another camera, whose file this is not.
                       if (ok && m->rows[row].camId == camId)
                           m->rows[row].hostLutPath = written;
                       QTimer::singleShot(0, m, [m, ok, text, name, lut] {
                           if (ok)
                               showMessage(m, orvik::L("Apply LUT"),
                                           orvik::L("The LUT has been entered in Kestrane (%1):\n%2").arg(name, lut),
                                           false);
                           else
                               showMessage(m, orvik::L("Apply LUT"),
                                           orvik::L("Kestrane did not accept the LUT:\n%1").arg(text), true);
                       });
                   });
}
