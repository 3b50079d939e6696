/*
 * Starts sound files and named event sounds, through libcanberra where it is built in. Both play
 * functions first offer the request to the player set with SetSoundPlayer() and return its answer
 * as it is. Without a player, an empty name or a path that is no file is refused before the sound
 * service is touched.
 */
#include "platform/sound.h"

#include <QFile>
#include <QFileInfo>
#include <utility>

#ifdef KALVET_HAVE_CANBERRA
#include <canberra.h>
#endif

namespace {
SoundPlayer &soundPlayer()
{
    static SoundPlayer player;
    return player;
}

#ifdef KALVET_HAVE_CANBERRA
// One context for the process; made on first use, kept for the run.
ca_context *context()
{
    // The initialiser runs once, so a failed creation is kept as null and not tried again during
    // the run.
    static ca_context *ctx = [] {
        ca_context *c = nullptr;
        if (ca_context_create(&c) != CA_SUCCESS)
            return static_cast<ca_context *>(nullptr);
        ca_context_change_props(c, CA_PROP_APPLICATION_NAME, "Kalvet", nullptr);
        return c;
    }();
    return ctx;
}
#endif
} // namespace

bool PlaySoundFile(const QString &path)
{
    // The player gets the path unchecked; the file test below guards the sound service only.
    if (const SoundPlayer &player = soundPlayer())
        return player(SoundRequest{SoundRequest::File, path});
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
#ifdef KALVET_HAVE_CANBERRA
    ca_context *c = context();
    if (!c)
        return false;
    // The named array keeps the encoded bytes alive while constData() is in use.
    const QByteArray file = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    return ca_context_play(c, 0, CA_PROP_MEDIA_FILENAME, file.constData(), nullptr) == CA_SUCCESS;
#else
    return false;
#endif
}

QString FreedesktopSoundName(const QString &eventId)
{
    static const struct {
        const char *system;
        const char *freedesktop;
    } names[] = {{"SystemStart", "desktop-login"},
                 {"SystemExit", "desktop-logout"},
                 {"SystemAsterisk", "dialog-information"},
                 {"SystemExclamation", "dialog-warning"},
                 {"SystemHand", "dialog-error"},
                 {"SystemQuestion", "dialog-question"},
                 {"SystemDefault", "bell"}};
    // Case is ignored, so "systemhand" gives "dialog-error". A freedesktop name matches no row and
    // comes back unchanged.
    for (const auto &n : names)
        if (eventId.compare(QLatin1String(n.system), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(n.freedesktop);
    return eventId;
}

bool PlayEventSound(const QString &name)
{
    const QString eventId = FreedesktopSoundName(name);
    if (const SoundPlayer &player = soundPlayer())
        return player(SoundRequest{SoundRequest::Event, eventId});
    if (eventId.isEmpty())
        return false;
#ifdef KALVET_HAVE_CANBERRA
    ca_context *c = context();
    if (!c)
        return false;
    const QByteArray id = eventId.toUtf8();
    return ca_context_play(c, 0, CA_PROP_EVENT_ID, id.constData(), nullptr) == CA_SUCCESS;
#else
    return false;
#endif
}

// The caller can hand the returned player back later to restore it.
SoundPlayer SetSoundPlayer(SoundPlayer player) { return std::exchange(soundPlayer(), std::move(player)); }
