// Opening links and files with the desktop's default applications.
#pragma once
#include <QString>

class QWidget;

// Opens a link or file with its default application; a failure is explained in a box, also when
// the desktop finds only a moment later that no program takes it (the box then names the link or
// file, so that the user can open it by hand).
void OpenHyperlinkInBrowser(const QString &link, QWidget *owner = nullptr, int showMode = 10);
// Opens a web link item's address by the one rule for web addresses (WebLinkUrl): "trains.com"
// opens as http://trains.com; text that is no web address (javascript:, a file path) is refused
// with the box for a link that cannot be found, and nothing is opened.
void OpenWebLink(const QString &link, QWidget *owner = nullptr, int showMode = 10);
void ShellOpen(const QString &target);
