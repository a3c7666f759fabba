#pragma once

#include "kit/Widgets.h"

#include <functional>

class QListWidget;

// The floating list of all card sets: add, edit, delete after a question, reorder by dragging.
class CardSetsWindow : public orvik::LightWindow {
public:
    // Edit the set at this index of g_cardSets, or create one (-1).
    std::function<void(int)> onEdit;
    // g_cardSets was changed and saved by a delete or a reorder here.
    std::function<void()> onChanged;

    QListWidget* list = nullptr; // null before the first open
    int selectedRow = 0;         // selected again when the selection would become empty

    // Builds the whole window at the size unit `scale`.
    void open(double scale);
    // Refills the list from g_cardSets and selects `row`, clamped to the list.
    void fill(int row);

private:
    void fitWidth();
    void edit(int index);
    void editCurrent();
    void deleteCurrent();
    void reordered();
    void selectionChanged();
};
