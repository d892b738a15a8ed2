#pragma once

#include <functional>

class QComboBox;

// Makes an item selected in the closed pop-up list of `box` the user's choice: Qt's accessibility
// bridge gives a combo box no selection of its own, so that is how an assistive technology
// chooses (the Toggle action of an item of the list). `choose` gets the item's index once the box
// shows it, as a slot of `activated` does. A selection in the open list is the user browsing it
// and chooses nothing; the separator and disabled items are never chosen.
void chooseOnListSelection(QComboBox& box, std::function<void(int)> choose);
