// Load file, Load LUT and Save LUT as the operator opens them from the camera menu: readable over the dark
// menu, whole on both screens, and in the program's language.
#include "app/support/Buttons.h"
#include "app/support/CutOff.h"
#include "app/support/Legible.h"
#include "app/support/OpenPopups.h"
#include "support/Workflow.h"

#include <QListView>
#include <QScreen>
#include <QTreeView>

namespace {

const char* const kDialogs[] = {"Load file", "Load LUT", "Save LUT"};

std::string str(const QString& s)
{
    return s.toStdString();
}

// The file list of the detail view, which the dialog shows first, and the places beside it.
QTreeView* filesOf(QFileDialog& dialog)
{
    return dialog.findChild<QTreeView*>();
}

QListView* placesOf(QFileDialog& dialog)
{
    for (QListView* list : dialog.findChildren<QListView*>())
        if (list->isVisible())
            return list;
    return nullptr;
}

class FileDialogTest : public WorkflowTest {
protected:
    void SetUp() override
    {
        WorkflowTest::SetUp();
        // Load file starts in the stills folder, Load LUT in the folder of the row's LUT, where Save LUT proposes it.
        fillDataFolder(dataDir());
        menu().integrated = true;
        row(0).lutPath = dataDir() + "/Warm.look.cube";
    }

    // Presses the first row's button with this tooltip in the camera menu and hands over the file dialog.
    void open(const char* tip, const std::function<void(QFileDialog&)>& look)
    {
        withFileDialog(qobject_cast<QAbstractButton*>(withTip(menu(), orvik::L(tip))), look);
    }
};

// Every text of the dialog stands out from what lies behind it: labels, buttons, fields, column titles and the
// entries of the file list and the places, highlighted or not, and the Open button before a file is chosen.
void expectReadable(QFileDialog& dialog, const std::string& what)
{
    const QImage image = legible::shot(dialog);
    legible::expectTextsReadable(image, dialog, {}, what);

    QTreeView* files = filesOf(dialog);
    QHeaderView* header = files->header();
    for (int section = 0; section < header->count(); ++section)
        if (!header->isSectionHidden(section))
            legible::expectReadable(image, legible::sectionArea(header, section),
                                    what + ", column " +
                                        str(header->model()->headerData(section, Qt::Horizontal).toString()));
    const QAbstractItemModel* model = files->model();
    for (int row = 0; row < model->rowCount(files->rootIndex()); ++row)
        for (int column = 0; column < model->columnCount(files->rootIndex()); ++column) {
            const QModelIndex index = model->index(row, column, files->rootIndex());
            if (!index.data().toString().isEmpty())
                legible::expectReadable(image, legible::itemArea(files, index),
                                        what + ", entry " + str(index.data().toString()));
        }
    QListView* places = placesOf(dialog);
    ASSERT_TRUE(places) << what;
    for (int row = 0; row < places->model()->rowCount(); ++row)
        legible::expectReadable(image, legible::itemArea(places, places->model()->index(row, 0)),
                                what + ", place " + str(places->model()->index(row, 0).data().toString()));
}

// Nothing in the dialog is cut off: labels, fields, drop-downs, buttons and column titles have at least the room
// they ask for, the drop-downs show their whole text, the columns lie within the list and show their whole
// entries, and the places their whole names.
void expectWhole(QFileDialog& dialog, const std::string& what)
{
    for (const std::string& cut : cutOff(dialog))
        ADD_FAILURE() << what << ": " << cut;
    for (QComboBox* combo : dialog.findChildren<QComboBox*>()) {
        if (combo->isVisible()) {
            EXPECT_LE(combo->fontMetrics().horizontalAdvance(combo->currentText()), legible::comboField(combo).width())
                << what << ", drop-down " << str(combo->currentText());
        }
    }

    QTreeView* files = filesOf(dialog);
    QHeaderView* header = files->header();
    const QAbstractItemModel* model = files->model();
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        const std::string column = what + ", column " + str(model->headerData(section, Qt::Horizontal).toString());
        EXPECT_LE(header->sectionViewportPosition(section) + header->sectionSize(section), files->viewport()->width())
            << column;
        for (int row = 0; row < model->rowCount(files->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, section, files->rootIndex());
            EXPECT_LE(files->sizeHintForIndex(index).width(), header->sectionSize(section))
                << column << ": " << str(index.data().toString());
        }
    }
    QListView* places = placesOf(dialog);
    ASSERT_TRUE(places) << what;
    for (int row = 0; row < places->model()->rowCount(); ++row) {
        const QModelIndex index = places->model()->index(row, 0);
        EXPECT_LE(places->sizeHintForIndex(index).width(), places->viewport()->width())
            << what << ", place " << str(index.data().toString());
    }
}

TEST_F(FileDialogTest, EveryFileDialogIsReadableAndWholeOnBothScreensInEveryLanguage)
{
    forEachLanguageAndScreen([this](const QScreen* screen, const std::string& where) {
        for (const char* tip : kDialogs) {
            const std::string what = std::string(tip) + " in " + where;
            open(tip, [&](QFileDialog& dialog) {
                EXPECT_EQ(dialog.screen(), screen) << what;
                EXPECT_TRUE(screen->availableGeometry().contains(dialog.geometry())) << what;
                EXPECT_EQ(dialog.findChild<QLabel*>()->font().pixelSize(), int(15 * orvik::U(screen))) << what;
                expectReadable(dialog, what);
                expectWhole(dialog, what);
            });
        }
    });
}

TEST_F(FileDialogTest, TheDialogsPopUpsAreReadable)
{
    for (int lang : {0, 2, 1}) {
        speak(lang);
        open("Load LUT", [&](QFileDialog& dialog) {
            const std::string what = "Load LUT in " + str(orvik::langCode(lang));
            for (QComboBox* combo : dialog.findChildren<QComboBox*>())
                withDropDown(combo, [&](QAbstractItemView& list) {
                    legible::expectListReadable(list, true, what + ", list of " + str(combo->objectName()));
                });
            withContextMenu(filesOf(dialog)->viewport(),
                            [&](QMenu& popup) { legible::expectMenuReadable(popup, what + ", menu of the files"); });
        });
    }
}

TEST_F(FileDialogTest, QtsOwnTextsSpeakTheProgramsLanguage)
{
    struct Case {
        int lang;
        const char *fileName, *accept, *cancel, *modified;
    } const cases[] = {
        {0, "Datei&name:", "Speichern", "Abbrechen", "Änderungsdatum"},
        {2, "&Nom de fichier :", "Enregistrer", "Annuler", "Dernière modification"},
        {1, "File &name:", "Save", "Cancel", "Date Modified"},
    };
    for (const Case& c : cases) {
        speak(c.lang);
        open("Save LUT", [&](QFileDialog& dialog) {
            QStringList texts;
            for (QLabel* label : dialog.findChildren<QLabel*>())
                texts << label->text();
            for (QPushButton* button : dialog.findChildren<QPushButton*>())
                texts << button->text();
            for (const char* expected : {c.fileName, c.accept, c.cancel})
                EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected << " in " << str(texts.join('|'));
            EXPECT_EQ(filesOf(dialog)->model()->headerData(3, Qt::Horizontal).toString(),
                      QString::fromUtf8(c.modified));
        });
    }
}

} // namespace
