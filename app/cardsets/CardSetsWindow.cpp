#include "app/cardsets/CardSetsWindow.h"

#include "app/cardsets/CardSetFile.h"
#include "app/cardsets/LightStyle.h"
#include "kit/Localize.h"

#include <QAbstractItemModel>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString itemText(const CardSet& set)
{
    const int cards = int(set.cards.size());
    // In one pass, so that a placeholder in the set's name is not filled in too.
    return QStringLiteral("%1  (%2 %3)")
        .arg(set.name, QString::number(cards), cards == 1 ? orvik::L("card") : orvik::L("cards"));
}

} // namespace

void CardSetsWindow::open(double s)
{
    scale = s;
    clearAll();
    setStyleSheet(lightStyle(s));
    QVBoxLayout* layout = frameLayout(orvik::L("Colour card sets"));

    list = new QListWidget(this);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setDragDropMode(QAbstractItemView::InternalMove);
    list->setDefaultDropAction(Qt::MoveAction);
    list->setMinimumSize(int(320 * s), int(180 * s));
    layout->addWidget(list);
    fill(0);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(int(6 * s));
    auto* add = new QPushButton(orvik::L("Add"), this);
    auto* editButton = new QPushButton(orvik::L("Edit"), this);
    auto* remove = new QPushButton(orvik::L("Delete"), this);
    buttons->addWidget(add);
    buttons->addWidget(editButton);
    buttons->addWidget(remove);
    buttons->addStretch();
    layout->addLayout(buttons);
    addClose(s);

    connect(add, &QPushButton::clicked, this, [this] { edit(-1); });
    connect(editButton, &QPushButton::clicked, this, [this] { editCurrent(); });
    connect(list, &QListWidget::itemDoubleClicked, this, [this] { editCurrent(); });
    connect(remove, &QPushButton::clicked, this, [this] { deleteCurrent(); });
    connect(list->model(), &QAbstractItemModel::rowsMoved, this, [this] { reordered(); });
    connect(list, &QListWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
    finish();
}

void CardSetsWindow::fill(int row)
{
    if (!list)
        return;
    {
        // The view must still see the model's row changes, so only the list's own signals and those of its
        // selection are held back.
        const QSignalBlocker blockList(list);
        const QSignalBlocker blockSelection(list->selectionModel());
        list->clear();
        for (size_t i = 0; i < g_cardSets.size(); ++i) {
            auto* item = new QListWidgetItem(itemText(g_cardSets[i]), list);
            item->setData(Qt::UserRole, int(i));
        }
    }
    fitWidth();
    if (list->count() == 0)
        return;
    selectedRow = std::clamp(row, 0, list->count() - 1);
    const QSignalBlocker blockList(list);
    list->setCurrentRow(selectedRow);
}

// The list as wide as its widest name, so that whole names show without a horizontal scroll bar: never below
// its own minimum, never so wide that the window takes more than half the screen.
void CardSetsWindow::fitWidth()
{
    const double s = scale;
    const int least = int(320 * s);
    int need = list->sizeHintForColumn(0) + 2 * list->frameWidth();
    // Rows beyond the list's least height bring the vertical scroll bar, which takes its width from the names.
    int rows = 0;
    for (int i = 0; i < list->count(); ++i)
        rows += list->sizeHintForRow(i);
    if (rows > int(180 * s) - 2 * list->frameWidth())
        need += list->verticalScrollBar()->sizeHint().width();
    const QMargins margins = layout()->contentsMargins();
    const int most = screen()->geometry().width() / 2 - margins.left() - margins.right();
    list->setMinimumWidth(std::max(std::min(need, most), least));
    // A refill of the finished window fits it to the new names; open() fits it once it is complete.
    if (closeButton)
        finish();
}

void CardSetsWindow::edit(int index)
{
    if (onEdit)
        onEdit(index);
}

void CardSetsWindow::editCurrent()
{
    const int row = list->currentRow();
    if (row >= 0)
        edit(row);
}

void CardSetsWindow::deleteCurrent()
{
    const int row = list->currentRow();
    if (row < 0 || row >= int(g_cardSets.size()))
        return;
    if (!orvik::askYesNo(this, orvik::L("Delete card set"),
                         orvik::L("Delete card set \"%1\"?").arg(g_cardSets[size_t(row)].name)))
        return;
    g_cardSets.erase(g_cardSets.begin() + row);
    saveCardSets();
    fill(std::max(row - 1, 0));
    if (onChanged)
        onChanged();
}

void CardSetsWindow::reordered()
{
    // Runs inside the model's move handling: the refill waits for the next turn.
    const auto refill = [this](int row) { QTimer::singleShot(0, this, [this, row] { fill(row); }); };
    const int count = int(g_cardSets.size());
    std::vector<CardSet> sets;
    std::vector<bool> taken(size_t(count), false);
    for (int i = 0; i < list->count(); ++i) {
        bool ok = false;
        const int old = list->item(i)->data(Qt::UserRole).toInt(&ok);
        if (!ok || old < 0 || old >= count || taken[size_t(old)])
            break;
        taken[size_t(old)] = true;
        sets.push_back(g_cardSets[size_t(old)]);
    }
    // Items that do not name every set exactly once would lose or double a set: show the list as it is.
    if (int(sets.size()) != count || list->count() != count) {
        refill(selectedRow);
        return;
    }
    const int newRow = std::max(list->currentRow(), 0);
    g_cardSets = std::move(sets);
    saveCardSets();
    refill(newRow);
    if (onChanged)
        onChanged();
}

void CardSetsWindow::selectionChanged()
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (!selected.isEmpty()) {
        selectedRow = list->row(selected.first());
        return;
    }
    if (list->count() == 0)
        return;
    QTimer::singleShot(0, this, [this] {
        if (list && list->count() > 0 && list->selectedItems().isEmpty())
            list->setCurrentRow(std::clamp(selectedRow, 0, list->count() - 1));
    });
}
