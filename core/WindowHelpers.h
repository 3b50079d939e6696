// Small services many windows share: dragging a window by its body, the category tree's keys, and
// the separator lines of the dialogs.
#pragma once
#include <QString>

class QFrame;
class QWidget;

void DragForm(QWidget *window);
bool TreeNodeExists(const QString &key);
void PlaceSeparatorLine(QFrame *line, int topTwips, int widthTwips);
