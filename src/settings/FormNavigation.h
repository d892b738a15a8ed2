#pragma once

class QBoxLayout;
class QWidget;

// Keyboard navigation of a form whose rows come and go.
namespace FormNavigation {

// Makes Tab walk every widget under `root` that takes focus by Tab in the order its layouts show
// them, top to bottom, rather than in the order the widgets were made.
void orderTabChain(QWidget* root);

// Puts `widget` at `index` of `layout` (at its end when out of range; a widget already there
// moves) and at the same place among the children of the layout's widget. Assistive technologies
// read a widget's children in the order they were given to it, which is not the layout's when a
// widget is inserted among others.
void insertInReadingOrder(QBoxLayout* layout, int index, QWidget* widget);

// Gives `widget` the keyboard focus and, once the layout has placed it, scrolls the enclosing
// scroll area so that it shows.
void focusAndReveal(QWidget* widget);

} // namespace FormNavigation
