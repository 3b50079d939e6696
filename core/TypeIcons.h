// The desktop's pictures of file types, in the sizes the windows show them.
#pragma once
#include <QIcon>
#include <QPixmap>
#include <QString>

enum TypeIconSize { SHGFI_LARGEICON = 0, SHGFI_SMALLICON = 1 };
// The desktop's icon for a file type (an extension without its dot): the icon theme's picture of
// the type's MIME type (application-pdf, video-x-generic, ...), else our own picture of a video
// or of a file.
QIcon FileTypeIcon(const QString &extension);
// The desktop's icon for the path's file type (the file need not exist; ".pdf" names the type too).
QPixmap GetTypeIcon(const QString &path, int sizeFlags);
QPixmap IconToPicture(const QIcon &icon, int size = 32);
