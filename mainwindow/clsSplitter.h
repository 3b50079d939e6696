// Stand-in until the splitter bars are built: the object the main window creates and releases.
#pragma once
#include <QObject>

class clsSplitter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
};
