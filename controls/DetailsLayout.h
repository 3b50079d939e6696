// What the details panel shows for an item: the type text, the captions and the rows by type.
#pragma once
#include <QString>

namespace DetailsLayout {

// "Book, Magazine, Publication" ... "Miscellaneous"; empty for a code outside 0 to 5 (the panel
// then keeps the text it had).
QString TypeText(int type);

struct Captions {
    QString title;       // "Title:" or "URL:"
    QString publishDate; // "Published:" or "Released:"
    QString publisher;   // "Publisher:" or "Manufacturer:"
    bool titleIsLink = false;
};
Captions CaptionsFor(int type);

// The rows that show beside the header, type, title, description and picture area.
struct Rows {
    bool picture = false; // the "Image/Icon:" caption
    bool publishDate = false;
    bool publisher = false;
    bool purchaseDate = false;
    bool purchasePrice = false;
    bool condition = false;
    bool source = false;
    bool isbn = false;
    bool video = false; // genre, rating, running time and the stars
    bool sold = false;  // sell date and sell price
};
Rows RowsFor(int type, bool sold);

// Which of the five stars are lit for a rating: 5 or more lights all, 0 or less none.
bool StarLit(int stars, int index);

// The three header texts: no location keeps "Document Details".
QString HeaderText(const QString &fileLocation, bool fileExists);

} // namespace DetailsLayout
