// The picture of one slide, made in memory from what the catalogue holds for an item: its stored
// file, the file it only refers to, or the placeholder when it has neither.
#pragma once
#include <QImage>
#include <QString>

struct SlidePicture {
    bool found = false; // the item exists and has something to show (ExportFile's success)
    QImage picture;     // null when that is no picture (a document, a web link, damaged data)
};

// A picture no larger than maxWidth x maxHeight is given at its own size on white; a larger one is
// fitted, aspect ratio kept, into a bitmap whose too-large sides are cut to the maximum, on
// backColor (0x00BBGGRR). Stored bytes are decoded in memory and read only when their first bytes
// are a picture's; a referenced file is read in place and never changed; a web link is never
// fetched. Database failures raise (VbError).
SlidePicture LoadSlidePicture(const QString &itemID, float maxWidth, float maxHeight, quint32 backColor);
