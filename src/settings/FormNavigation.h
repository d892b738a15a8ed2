#pragma once

class QWidget;

// Keyboard navigation of a form whose rows come and go.
namespace FormNavigation {

// Makes Tab walk every widget under `root` that takes focus by Tab in the order its layouts show
// them, top to bottom, rather than in the order the widgets were made.
void orderTabChain(QWidget* root);

// Gives `widget` the keyboard focus and, once the layout has placed it, scrolls the enclosing
// scroll area so that it shows.
void focusAndReveal(QWidget* widget);

} // namespace FormNavigation
