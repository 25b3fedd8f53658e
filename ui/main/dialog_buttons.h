#pragma once
// The OK and Cancel buttons that the small dialogs share.

class QHBoxLayout;
class QPushButton;

// Creates "OK" (the default button, object name BitBtnOK) and "Cancel" (BitBtnCancel), at least
// 69 x 25 pixels, and returns them in a left-aligned row; spacing < 0 keeps the style's.
QHBoxLayout* OkCancelRow(QPushButton*& ok, QPushButton*& cancel, int spacing = -1);
