#pragma once
// What the scan window's graph-file, backup and maximisation commands ask of the desktop,
// replaceable by tests: the folders a backup may use and the input query of the maximisation.

#include <QString>
#include <functional>
#include <string>

// The folders a backup chooses from (files/graph_file.h, ChooseBackupFolder). Empty texts:
// the program's folder and the user's data folder.
void SetGraphBackupFolders(const std::string& programFolder, const std::string& userFolder);

// The input query: caption, prompt and the text, pre-filled; false when cancelled. nullptr:
// Qt's input dialog.
using TInputQuery = std::function<bool(const QString& caption, const QString& prompt, QString& text)>;
void SetGraphInputQuery(TInputQuery query);
