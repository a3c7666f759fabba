/*
 * Runs the floating card-set editor. It keeps a working copy of one set, builds every control from
 * that copy, and writes edits back into it through signal handlers. `rebuild` builds the whole
 * window and `fillTable` refills only the field table. `showPreview` points the drawing at the
 * current card. Changes that would destroy the control whose signal is still running, such as
 * switching, adding or deleting a card or dragging a row, are deferred to the next event-loop
 * turn. Save puts the copy into `g_cardSets`, matched by uid, and writes the file.
 */
#include "app/cardsets/CardEditor.h"

#include "app/cardsets/CardPreview.h"
#include "app/cardsets/CardSetFile.h"
#include "app/cardsets/LightStyle.h"
#include "app/cardsets/LocSpin.h"
#include "kit/IconButton.h"
#include "kit/Locale.h"
#include "kit/Localize.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

using orvik::L;

namespace {

// The colour class whose fields are given as a hex colour instead of a percentage; it is also the
// header of the hex column.
const QString kRgb = QStringLiteral("RGB");
const QString kDash = QStringLiteral("–");
// Columns are name, class, %, RGB, left, top, width and height; the class column holds a combo box
// instead of an item.
constexpr int kColumns = 8;
constexpr int kClassColumn = 1;

// The pixmap is twice the logical size with a device pixel ratio of 2, so the icon drawn in
// `side`×`side` logical units stays sharp on high-density screens.
QIcon chartIcon(int side, const QColor& color)
{
    QPixmap pixmap(2 * side, 2 * side);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    orvik::drawIcon(p, orvik::Icon::Chart, QRectF(0, 0, side, side), color);
    return QIcon(pixmap);
}

// A cell's text in its canonical form; "%" and "RGB" show a dash where the class does not use them.
QString cellText(const CardField& f, int column)
{
    // For example, a field of class "RGB" shows "–" under % and its hex colour under RGB; any
    // other class shows its percentage and a dash for RGB.
    const bool rgb = f.color == kRgb;
    switch (column) {
    case 0:
        return f.name;
    case 2:
        return rgb ? kDash : QString::number(f.pct);
    case 3:
        return rgb ? f.rgb.name(QColor::HexRgb) : kDash;
    case 4:
        return orvik::fmtNum(f.x, 1);
    case 5:
        return orvik::fmtNum(f.y, 1);
    case 6:
        return orvik::fmtNum(f.w, 1);
    case 7:
        return orvik::fmtNum(f.h, 1);
    }
    return QString();
}

// Editability follows the same rule as the dash: only the column the class uses can be typed in,
// and the class column never, because its combo box does the editing.
bool cellEditable(const CardField& f, int column)
{
    if (column == 2)
        return f.color != kRgb;
    if (column == 3)
        return f.color == kRgb;
    return column != kClassColumn;
}

// The width at which every column, the stretching name column too, shows its widest text.
int widthShowingAll(QTableWidget* table)
{
    // A stretching section is not sized by `resizeColumnsToContents`, so the name column is made
    // interactive for the measurement and set back to Stretch before returning.
    QHeaderView* header = table->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Interactive);
    table->resizeColumnsToContents();
    // The total adds the row header, the frame on both sides and room for a vertical scroll bar,
    // so the columns still fit once rows overflow.
    int width = table->verticalHeader()->sizeHint().width() + 2 * table->frameWidth() +
                table->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < kColumns; ++column)
        width += table->columnWidth(column);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    return width;
}

// A field's class box in the table. A wheel turn over a box the user has not focused scrolls the table: a
// box that took it would change the field's class unseen while the user scrolls through the fields.
class ClassBox : public QComboBox {
public:
    // StrongFocus instead of the wheel-focus default, so a wheel turn never gives the box focus
    // and the `hasFocus` test below stays false until the user clicks or tabs into it.
    ClassBox() { setFocusPolicy(Qt::StrongFocus); }

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        if (hasFocus())
            QComboBox::wheelEvent(event);
        else
            event->ignore();
    }
};

// The spin box keeps values within 1–1000 mm, so the 0 passed when there is no card shows as 1;
// those spin boxes are disabled then anyway.
LocSpin* sizeSpin(QWidget* parent, double value)
{
    auto* spin = new LocSpin(parent);
    spin->setRange(1, 1000);
    spin->setDecimals(1);
    spin->setSuffix(QStringLiteral(" mm"));
    spin->setValue(value);
    return spin;
}

} // namespace

CardDef* CardEditor::card()
{
    // Guarded because `currentCard` can point past the end after cards were removed or the set was
    // replaced.
    if (currentCard < 0 || currentCard >= int(set.cards.size()))
        return nullptr;
    return &set.cards[size_t(currentCard)];
}

// Deferred to the next event-loop turn, so the tab or button whose click asked for it is not
// rebuilt away while its signal is still being delivered.
void CardEditor::rebuildLater()
{
    QTimer::singleShot(0, this, [this] { rebuild(); });
}

void CardEditor::showPreview()
{
    // `preview` is null while `rebuild` is between dropping the old controls and creating the
    // body.
    if (!preview)
        return;
    preview->card = card();
    preview->currentField = currentField;
    preview->update();
}

void CardEditor::open(int index)
{
    // An index outside `g_cardSets`, such as -1, opens a new set instead of failing.
    const bool existing = index >= 0 && index < int(g_cardSets.size());
    this->index = existing ? index : -1;
    if (existing) {
        set = g_cardSets[size_t(index)];
    } else {
        set = CardSet{};
        set.name = orvik::L("New card set");
        set.cards = {newCard(orvik::L("Card %1").arg(1))};
    }
    // A set without a uid gets a fresh one, so `save` can later find it again in `g_cardSets`;
    // sets read from the file already carry one.
    if (set.uid == 0)
        set.uid = ++g_cardSetUid;
    currentCard = 0;
    currentField = -1;
    rebuild();
}

void CardEditor::rebuild()
{
    // Every size below is multiplied by `scale`; at 1.5, for example, the name box gets a minimum
    // width of 390 px.
    const double s = scale;
    clearAll();
    // These pointers are dropped with the old controls, so `showPreview` and the deferred refill
    // in `moveField` see null instead of widgets of the previous build.
    table = nullptr;
    preview = nullptr;
    deleteFieldButton = nullptr;
    // Falls back to the first card if the index no longer names one; `open` and `readSet` keep at
    // least one card.
    if (currentCard < 0 || currentCard >= int(set.cards.size()))
        currentCard = 0;
    setStyleSheet(lightStyle(s));
    QVBoxLayout* layout = frameLayout(index < 0 ? L("Create card set") : L("Edit card set"));

    // Every control gets its value before it is connected, so that building alone changes nothing.
    auto* top = new QHBoxLayout;
    top->setSpacing(int(10 * s));
    top->addWidget(new QLabel(L("Name:"), this));
    auto* name = new QLineEdit(set.name, this);
    name->setMinimumWidth(int(260 * s));
    top->addWidget(name);
    top->addSpacing(int(20 * s));
    top->addWidget(new QLabel(L("Vectorscope zoom:"), this));
    auto* zoom = new QComboBox(this);
    zoom->addItems({QStringLiteral("1×"), QStringLiteral("2×")});
    zoom->setCurrentIndex(set.zoom == 2 ? 1 : 0);
    top->addWidget(zoom);
    top->addStretch();
    layout->addLayout(top);
    connect(name, &QLineEdit::textChanged, this, [this](const QString& text) { set.name = text; });
    connect(zoom, &QComboBox::currentIndexChanged, this, [this](int i) { set.zoom = i == 1 ? 2 : 1; });

    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(int(8 * s));
    addTabs(tabs);
    layout->addLayout(tabs);

    addBody(layout);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    auto* cancel = new QPushButton(L("Cancel"), this);
    auto* saveButton = new QPushButton(L("Save"), this);
    saveButton->setObjectName(QStringLiteral("primary"));
    bottom->addWidget(cancel);
    bottom->addWidget(saveButton);
    layout->addLayout(bottom);
    connect(cancel, &QPushButton::clicked, this, [this] { hide(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });

    addClose(s);
    finish();
}

void CardEditor::addTabs(QHBoxLayout* row)
{
    const double s = scale;
    const int iconSide = int(22 * s);
    // At most two cards can be reached from here: remove buttons appear only with two or more
    // cards, and the add button only with fewer than two.
    const int count = int(set.cards.size());
    int tallest = 0;
    for (int i = 0; i < count; ++i) {
        const CardDef& c = set.cards[size_t(i)];
        const QString label = c.name.isEmpty() ? L("Card %1").arg(i + 1) : c.name;
        auto* tab = new QPushButton(label, this);
        tab->setCheckable(true);
        tab->setChecked(i == currentCard);
        tab->setIcon(chartIcon(iconSide, i == currentCard ? QColor(Qt::white) : QColor(20, 20, 20)));
        tab->setIconSize(QSize(iconSide, iconSide));
        // The 22-unit right padding leaves room for the round remove button placed in the tab's
        // top-right corner.
        tab->setStyleSheet(QStringLiteral("QPushButton{padding:%1px %2px %1px %3px;}")
                               .arg(int(5 * s))
                               .arg(int(22 * s))
                               .arg(int(10 * s)));
        if (count > 1) {
            const int side = int(14 * s);
            auto* remove = new orvik::IconButton(orvik::Icon::Minus, orvik::IconButton::Style::RoundRed, tab);
            remove->side = side;
            remove->setFixedSize(side, side);
            remove->setToolTip(L("Delete card"));
            // The tab is fixed to its final size first, because the remove button's position is
            // computed from the tab's width.
            tab->setFixedSize(tab->sizeHint());
            remove->move(tab->width() - int(3 * s) - side, int(3 * s));
            // `label` is captured so the confirmation names the card as its tab showed it,
            // including the "Card N" fallback for an unnamed card.
            connect(remove, &orvik::IconButton::clicked, this, [this, i, label] { deleteCard(i, label); });
        }
        connect(tab, &QPushButton::clicked, this, [this, i] {
            currentField = -1;
            currentCard = i;
            rebuildLater();
        });
        row->addWidget(tab);
        tallest = std::max(tallest, tab->sizeHint().height());
    }
    if (count < 2) {
        // With one card the add button is square at the height of the tab beside it; with none it
        // takes a fixed 30 units.
        const int side = count > 0 ? tallest : int(30 * s);
        auto* add = new orvik::IconButton(orvik::Icon::Plus, orvik::IconButton::Style::Outline, this);
        add->side = side;
        add->setFixedSize(side, side);
        add->setToolTip(L("Add card"));
        connect(add, &orvik::IconButton::clicked, this, [this] { addCard(); });
        row->addWidget(add);
    }
    row->addStretch();
}

void CardEditor::addBody(QVBoxLayout* layout)
{
    const double s = scale;
    CardDef* c = card();
    auto* body = new QHBoxLayout;
    body->setSpacing(int(16 * s));
    auto* left = new QVBoxLayout;
    left->setSpacing(int(8 * s));

    auto* sizes = new QHBoxLayout;
    sizes->setSpacing(int(8 * s));
    // With no card the controls still get built, with empty or default values, and are disabled
    // further down.
    auto* cardName = new QLineEdit(c ? c->name : QString(), this);
    LocSpin* width = sizeSpin(this, c ? c->w : 0);
    LocSpin* height = sizeSpin(this, c ? c->h : 0);
    sizes->addWidget(new QLabel(L("Card:"), this));
    sizes->addWidget(cardName, 1);
    sizes->addWidget(new QLabel(L("Width:"), this));
    sizes->addWidget(width);
    sizes->addWidget(new QLabel(L("Height:"), this));
    sizes->addWidget(height);
    left->addLayout(sizes);

    auto* hint = new QLabel(L("Width, height and positions refer to the marking rectangle (the field block whose 4 "
                              "corners are marked in the picture). Position = centre of the field."),
                            this);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    hint->setMaximumWidth(int(620 * s));
    left->addWidget(hint);

    table = new QTableWidget(0, kColumns, this);
    table->setHorizontalHeaderLabels(
        {L("Name"), L("Colour"), QStringLiteral("%"), kRgb, L("left"), L("top"), L("Width"), L("Height")});
    table->verticalHeader()->setSectionsMovable(true);
    table->verticalHeader()->setToolTip(L("Grab a row by its row header and drag it to change the order"));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                           QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    if (c)
        fillTable(*c);
    table->setMinimumSize(std::max(int(620 * s), widthShowingAll(table)), int(300 * s));
    left->addWidget(table, 1);

    auto* fieldButtons = new QHBoxLayout;
    fieldButtons->setSpacing(int(6 * s));
    auto* addFieldButton = new QPushButton(L("Add field"), this);
    deleteFieldButton = new QPushButton(L("Delete field"), this);
    deleteFieldButton->setEnabled(currentField >= 0);
    fieldButtons->addWidget(addFieldButton);
    fieldButtons->addWidget(deleteFieldButton);
    fieldButtons->addStretch();
    left->addLayout(fieldButtons);
    body->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(L("Preview"), this));
    preview = new CardPreview(this);
    preview->setFixedSize(int(330 * s), int(240 * s));
    right->addWidget(preview);
    right->addStretch();
    body->addLayout(right);
    layout->addLayout(body, 1);
    showPreview();

    for (QWidget* w : std::initializer_list<QWidget*>{cardName, width, height, addFieldButton})
        w->setEnabled(c != nullptr);
    connect(cardName, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (CardDef* c = card())
            c->name = text;
    });
    connect(width, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (CardDef* c = card())
            c->w = v;
        showPreview();
    });
    connect(height, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (CardDef* c = card())
            c->h = v;
        showPreview();
    });
    // Only the row of the new current cell is used; it is -1 when the table has no current cell,
    // which disables Delete field.
    connect(table, &QTableWidget::currentCellChanged, this, [this](int row) {
        currentField = row;
        deleteFieldButton->setEnabled(row >= 0);
        showPreview();
    });
    connect(table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { readItem(item); });
    // Dragging a row header moves only the visual section; `moveField` makes the same move in the
    // card's field list.
    connect(table->verticalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int from, int to) { moveField(from, to); });
    connect(addFieldButton, &QPushButton::clicked, this, [this] { addField(); });
    connect(deleteFieldButton, &QPushButton::clicked, this, [this] { deleteField(); });
}

void CardEditor::fillTable(const CardDef& c)
{
    // Signals are blocked so that creating the items does not reach `readItem` as if the user had
    // edited them.
    const QSignalBlocker block(table);
    table->clearContents();
    const int rows = int(c.fields.size());
    table->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const CardField& f = c.fields[size_t(r)];
        for (int column = 0; column < kColumns; ++column) {
            if (column == kClassColumn)
                continue;
            auto* item = new QTableWidgetItem(cellText(f, column));
            if (!cellEditable(f, column))
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            table->setItem(r, column, item);
        }
        auto* classes = new ClassBox;
        for (const QString& colorClass : kFieldColors)
            classes->addItem(colorLabel(colorClass), colorClass);
        // A class read from the file that is not one of the known classes is added as its own
        // entry, so `findData` still finds it and the box shows it.
        if (!kFieldColors.contains(f.color))
            classes->addItem(f.color, f.color);
        classes->setCurrentIndex(classes->findData(f.color));
        table->setCellWidget(r, kClassColumn, classes);
        // Connected only after the current index is set, so filling the box does not call
        // `chooseClass`; the captured row stays valid because any reorder refills the table.
        connect(classes, &QComboBox::currentIndexChanged, this,
                [this, r, classes] { chooseClass(r, classes->currentData().toString()); });
    }
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Selection is restored only if `currentField` still names a row, for example after a class
    // change or a deferred move.
    if (currentField >= 0 && currentField < rows)
        table->selectRow(currentField);
}

void CardEditor::readItem(QTableWidgetItem* item)
{
    CardDef* c = card();
    const int row = item->row();
    // An item of a row that no longer matches a field of the shown card is ignored.
    if (!c || row < 0 || row >= int(c->fields.size()))
        return;
    CardField& f = c->fields[size_t(row)];
    const int column = item->column();
    const QString text = item->text().trimmed();
    // `parseNum` decides whether the cell holds a number; text it rejects leaves the stored value
    // unchanged in every numeric column.
    double number = 0;
    const bool isNumber = parseNum(text, number);
    switch (column) {
    case 0:
        f.name = text;
        break;
    case 2:
        // Clamped before the conversion, so that a huge entry cannot overflow the integer.
        if (isNumber)
            f.pct = int(std::clamp(number + 0.5, 0.0, 100.0));
        break;
    case 3:
        if (const QColor color = QColor::fromString(text); color.isValid())
            f.rgb = color;
        break;
    case 4:
    case 5:
        if (isNumber)
            (column == 4 ? f.x : f.y) = number;
        break;
    case 6:
    case 7:
        // A width or height of zero or less is not taken, so the field keeps its last positive
        // size.
        if (isNumber && number > 0)
            (column == 6 ? f.w : f.h) = number;
        break;
    }
    // Each edited column except the name is written back in its canonical form; a rejected entry
    // thus snaps back to the stored value. Signals are blocked so this rewrite does not call
    // `readItem` again.
    if (column != 0) {
        const QSignalBlocker block(table);
        item->setText(cellText(f, column));
    }
    showPreview();
}

void CardEditor::addCard()
{
    // New cards are numbered after the current count, for example "Card 2" when one card exists.
    set.cards.push_back(newCard(L("Card %1").arg(set.cards.size() + 1)));
    currentCard = int(set.cards.size()) - 1;
    currentField = -1;
    showPreview(); // the card list may have moved: point the preview at it before anything paints
    rebuildLater();
}

void CardEditor::deleteCard(int i, const QString& label)
{
    if (!orvik::askYesNo(this, L("Delete card"), L("Do you really want to delete card \"%1\"?").arg(label)))
        return;
    // The index is checked again after the question, as a guard before erasing.
    if (i < 0 || i >= int(set.cards.size()))
        return;
    set.cards.erase(set.cards.begin() + i);
    // Removing a card can move the others, so the view goes back to the first card with no field
    // selected.
    currentCard = 0;
    currentField = -1;
    showPreview();
    rebuildLater();
}

// The whole table is refilled because a class change decides which of the % and RGB cells show a
// value and which can be edited.
void CardEditor::chooseClass(int row, const QString& colorClass)
{
    CardDef* c = card();
    if (!c || row < 0 || row >= int(c->fields.size()))
        return;
    c->fields[size_t(row)].color = colorClass;
    fillTable(*c);
    showPreview();
}

void CardEditor::moveField(int from, int to)
{
    CardDef* c = card();
    const int count = c ? int(c->fields.size()) : 0;
    // Both positions must name existing fields; otherwise nothing moves.
    if (from < 0 || from >= count || to < 0 || to >= count)
        return;
    // A copy is taken before erasing, so the inserted field is not read from a moved element. For
    // example, moving from 0 to 2 in A, B, C gives B, C, A.
    const CardField moved = c->fields[size_t(from)];
    c->fields.erase(c->fields.begin() + from);
    c->fields.insert(c->fields.begin() + to, moved);
    currentField = to;
    // The header is still inside its own move: the table is refilled on the next turn.
    QTimer::singleShot(0, this, [this] {
        // A rebuild in the meantime may have dropped the table.
        if (!table)
            return;
        {
            const QSignalBlocker blockTable(table);
            const QSignalBlocker blockHeader(table->verticalHeader());
            table->setRowCount(0); // also puts the header's sections back in their own order
        }
        if (CardDef* c = card())
            fillTable(*c);
        showPreview();
    });
}

void CardEditor::addField()
{
    CardDef* c = card();
    if (!c)
        return;
    CardField f;
    // A new field is named after the count and starts at the card's centre, for example at 50, 30
    // on a 100 × 60 card, with the other values CardField gives.
    f.name = L("Field %1").arg(c->fields.size() + 1);
    f.x = c->w / 2;
    f.y = c->h / 2;
    c->fields.push_back(f);
    currentField = int(c->fields.size()) - 1;
    fillTable(*c);
    // The new field is selected by `fillTable`, so deleting it becomes possible at once.
    deleteFieldButton->setEnabled(true);
    showPreview();
}

void CardEditor::deleteField()
{
    CardDef* c = card();
    if (!c || currentField < 0 || currentField >= int(c->fields.size()))
        return;
    c->fields.erase(c->fields.begin() + currentField);
    // After deleting, no field is current and the selection is cleared.
    currentField = -1;
    fillTable(*c);
    deleteFieldButton->setEnabled(false);
    showPreview();
}

void CardEditor::save()
{
    // The uid is matched instead of the index, so editing an existing set replaces its stored
    // version and a new set is appended.
    const auto same =
        std::find_if(g_cardSets.begin(), g_cardSets.end(), [this](const CardSet& s) { return s.uid == set.uid; });
    if (same != g_cardSets.end())
        *same = set;
    else
        g_cardSets.push_back(set);
    // The file is written before the editor hides and before `onSaved` runs.
    saveCardSets();
    hide();
    if (onSaved)
        onSaved();
}
