/*
 * Reads the context of the host's start message: the current camera, the stills flag and the
 * cameras. Entries without an id are skipped and do not count toward kMaxCameras; a missing name
 * falls back to the id.
 */
#include "app/host/HostContext.h"

#include <QJsonArray>

HostContext parseContext(const QJsonObject& context)
{
    HostContext out;
    out.cam = context.value(QStringLiteral("cam")).toString();
    out.stillsAllowed = context.value(QStringLiteral("stillsAllowed")).toBool();
    for (const QJsonValue& v : context.value(QStringLiteral("cams")).toArray()) {
        // Checked before each entry, so the loop stops at the fifth usable entry.
        if (out.cams.size() == HostContext::kMaxCameras)
            break;
        const QJsonObject entry = v.toObject();
        HostCamera cam;
        cam.id = entry.value(QStringLiteral("id")).toString();
        if (cam.id.isEmpty())
            continue;
        cam.name = entry.value(QStringLiteral("name")).toString();
        if (cam.name.isEmpty())
            cam.name = cam.id;
        cam.lut = entry.value(QStringLiteral("lut")).toString().trimmed();
        out.cams.append(cam);
    }
    return out;
}
