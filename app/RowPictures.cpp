// Pictures and LUT files of a camera row, loaded from the grid's buttons.
#include "app/FileDialog.h"
#include "app/Menu.h"
#include "app/Messages.h"
#include "app/luts/LutFiles.h"
#include "kit/IconButton.h"
#include "kit/Locale.h"
#include "kit/Localize.h"
#include "kit/Widgets.h"
#include "runtime/Install.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QTimer>

namespace {

// The largest picture Qt may decode, in MB: a 16-bit RGBA still of 8192 × 8192 pixels (a 6000 × 4000 one
// needs 192 MB, above Qt's default of 128 MB).
constexpr int kPictureAllocationLimitMb = 512;
// Pictures wider than this are scaled down to it with the aspect ratio kept, so source and display
// share the scaled size.
constexpr int kMaxPictureWidth = 1920;

} // namespace

bool Menu::setImage(int row, const QString& path, QString* error)
{
    if (row < 0 || row >= kRows)
        return false;
    // The limit is process-wide in Qt and is set before every read, because Qt's default would
    // reject large 16-bit stills.
    QImageReader::setAllocationLimit(kPictureAllocationLimitMb);
    QImage picture(path);
    if (picture.isNull()) {
        if (error)
            *error = orvik::L("The picture cannot be read.");
        return false;
    }
    // The picture is converted to RGBX64 before scaling, so scaling works on 16-bit data. For
    // example, a 6000 × 4000 picture becomes 1920 × 1280.
    picture.convertTo(QImage::Format_RGBX64);
    if (picture.width() > kMaxPictureWidth)
        picture = picture.scaledToWidth(kMaxPictureWidth, Qt::SmoothTransformation);

    Row& r = rows[row];
    r.source = picture;
    r.display = picture.convertToFormat(QImage::Format_RGB32);
    // A new picture makes the cached result and its key meaningless, so both are cleared and no
    // result of the old picture is reused.
    r.result = QImage();
    r.resultKey.clear();
    r.picturePath = path;
    if (r.fileLabel) {
        r.fileLabel->setText(orvik::shortName(path));
        r.fileLabel->setToolTip(QDir::toNativeSeparators(path));
    }
    for (orvik::IconButton* eye : {r.sourceEye, r.resultEye})
        if (eye)
            eye->setEnabled(true);
    // A new picture always starts upright, with the rotate button unchecked and enabled.
    r.rotated = false;
    if (r.rotateButton) {
        r.rotateButton->setChecked(false);
        r.rotateButton->setEnabled(true);
    }
    if (r.autoButton)
        r.autoButton->setEnabled(true);
    // The source is switched on by itself only when fewer than four pictures are in the view and
    // its eye is not already checked; otherwise refresh alone brings the grid up to date with the
    // new file.
    if (r.sourceEye && shown.size() <= 3 && !r.sourceEye->isChecked()) {
        r.sourceEye->setChecked(true);
        toggleEye(row, false, true);
    } else {
        refresh();
    }
    return true;
}

bool Menu::stillHolds(int row, const QString& camId) const
{
    return row >= 0 && row < kRows && rows[row].camId == camId;
}

void Menu::loadImage(int row)
{
    // Integrated runs start in the data folder's Stills subfolder and standalone runs in a fixed
    // folder; a folder that does not exist is cleared before the dialog opens.
    QString folder = integrated ? orvik::dataDir() + QStringLiteral("/Stills") : QStringLiteral("D:/Recordings");
    if (!QFileInfo(folder).isDir())
        folder.clear();
    // The camera id is taken before the modal dialog, because host messages handled while it is
    // open may give the row another camera; stillHolds then drops the chosen file.
    const QString camId = row >= 0 && row < kRows ? rows[row].camId : QString();
    const QString path =
        askFile(this, FileAsk::Open, orvik::L("Load file"), folder, orvik::L("Pictures (*.png *.jpg *.jpeg *.bmp)"));
    if (path.isEmpty() || !stillHolds(row, camId))
        return;
    QString error;
    if (!setImage(row, path, &error))
        showMessage(this, orvik::L("Load file"), QDir::toNativeSeparators(path) + QStringLiteral("\n\n") + error, true);
}

void Menu::loadLut(int row)
{
    if (row < 0 || row >= kRows)
        return;
    Row& r = rows[row];
    // Loading a file replaces an Auto-LUT result, so that is confirmed first; declining leaves the
    // row unchanged.
    if (r.autoLut &&
        !orvik::askYesNo(this, orvik::L("Load LUT"), orvik::L("Discard the Auto-LUT and load a LUT file instead?")))
        return;
    // The dialog opens beside the current LUT file, or in the data folder when the row has none.
    const QString folder = r.lutPath.isEmpty() ? orvik::dataDir() : QFileInfo(r.lutPath).absolutePath();
    const QString camId = r.camId;
    const QString path = askFile(this, FileAsk::Open, orvik::L("Load LUT"), folder, QStringLiteral("LUT (*.cube)"));
    if (path.isEmpty() || !stillHolds(row, camId))
        return;
    tintrel::Lut3D lut;
    QString error, note;
    if (!readLutFile(path, lut, error, note)) {
        showMessage(this, orvik::L("Load LUT"),
                    orvik::L("The LUT cannot be read:\n%1\n\n%2").arg(QDir::toNativeSeparators(path), error), true);
        return;
    }
    // A non-empty note marks a file with both a 1D and a 3D part; the LUT is still taken, and only
    // an information box is shown.
    if (!note.isEmpty())
        showMessage(this, orvik::L("Load LUT"),
                    orvik::L("The file contains a 1D and a 3D LUT. Like OBS, only the 1D part is used."), false);
    const bool wasAuto = r.autoLut;
    r.lutPath = path;
    r.autoLut = false;
    r.lut = std::move(lut);
    // The generation is bumped so anything comparing it sees the new LUT; changed marks the row as
    // unsaved for the close question.
    ++r.lutGeneration;
    r.changed = true;
    // A row that held an Auto-LUT needs a full rebuild on the next turn of the event loop;
    // otherwise only the label text changes.
    if (wasAuto)
        QTimer::singleShot(0, this, [this] { rebuild(); }); // the LUT cell loses its Auto-LUT label and badge
    else if (r.lutLabel)
        r.lutLabel->setText(orvik::shortName(path));
    refresh();
}
