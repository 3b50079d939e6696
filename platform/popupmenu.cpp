#include "platform/popupmenu.h"

#include <QAction>
#include <QMenu>

namespace {
std::function<QAction *(QMenu *, const QPoint &)> &testAnswer()
{
    static std::function<QAction *(QMenu *, const QPoint &)> answer;
    return answer;
}
} // namespace

QAction *PopupMenu(QMenu *menu, const QPoint &globalPos)
{
    if (!menu)
        return nullptr;
    if (testAnswer()) {
        QAction *chosen = testAnswer()(menu, globalPos);
        if (chosen && chosen->isEnabled() && chosen->isVisible())
            chosen->trigger();
        return chosen;
    }
    return menu->exec(globalPos);
}

namespace popupmenu {
void setAnswerForTesting(std::function<QAction *(QMenu *, const QPoint &)> answer) { testAnswer() = std::move(answer); }
} // namespace popupmenu
