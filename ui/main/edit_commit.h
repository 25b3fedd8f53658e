#pragma once
// Line edits that commit their text when they are left, as the numeric settings of the small
// windows do: the focus moving out of an edit commits it, and Enter and Escape belong to the
// edit (both commit it and move the focus on; Escape then shows the window's values again), so
// that the dialog neither closes nor presses its default button.

#include <functional>

class QEvent;
class QLineEdit;
class QObject;
class QWidget;

using TEditCommit = std::function<void(QLineEdit* edit)>;

// Enter or Escape in `edit`: `commit` it and move the focus to `next`; Escape then runs
// `restore`. False for any other key, which the edit types as usual.
bool CommitEditKey(QLineEdit* edit, int key, const TEditCommit& commit, QWidget* next,
                   const std::function<void()>& restore);

// The window's event filter for its committing edits (any other object is left to the window):
// a focus change out of an edit runs `commit`, a key press `keyDown`, both through RunGuarded.
// True when the event is consumed.
bool FilterCommittingEdit(QObject* watched, QEvent* event, const TEditCommit& commit,
                          const std::function<bool(QLineEdit* edit, int key)>& keyDown);
