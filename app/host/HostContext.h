#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// One camera of the host's setup, as far as the tool uses it.
struct HostCamera {
    QString id;
    QString name; // the id when the host gives no name
    QString lut;  // as the host wrote it, trimmed; empty = no LUT
};

// The "context" of Kestrane's start message. Missing keys and keys of another JSON type read as empty or
// false.
struct HostContext {
    static constexpr int kMaxCameras = 4;

    QString cam;            // the host's current camera
    QList<HostCamera> cams; // in display order: the first four entries with an id
    bool stillsAllowed = false;
};

HostContext parseContext(const QJsonObject& context);
