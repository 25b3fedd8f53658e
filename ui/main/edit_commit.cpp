#include "ui/main/edit_commit.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "ui/main/exception_display.h"

bool CommitEditKey(QLineEdit* edit, int key, const TEditCommit& commit, QWidget* next,
                   const std::function<void()>& restore) {
  const bool escape = key == Qt::Key_Escape;
  if (!escape && key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  // Committed here as well as on the focus change, which does not come while the window is not
  // the active one.
  commit(edit);
  next->setFocus();
  if (escape) restore();
  return true;
}

bool FilterCommittingEdit(QObject* watched, QEvent* event, const TEditCommit& commit,
                          const std::function<bool(QLineEdit* edit, int key)>& keyDown) {
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (edit == nullptr) return false;
  if (event->type() == QEvent::FocusOut) {
    // Switching to another window or opening the edit's menu is no leaving of the edit.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
      RunGuarded([&] { commit(edit); });
  } else if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    bool handled = false;
    RunGuarded([&] { handled = keyDown(edit, key); });
    return handled;
  }
  return false;
}
