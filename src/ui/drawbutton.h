// Draws the widgets from their hit boxes.
#ifndef VELL_DRAWBUTTON_H
#define VELL_DRAWBUTTON_H

// A callback for cp53SpaceHashEachStatic over the UI space (data is not read): the widget
// of one hit box, its box, label lines and icon, in that order. Expects the UI
// projection with an identity model-view.
void drawButton(void* shape, void* data);

#endif
