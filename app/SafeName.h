#pragma once

#include <QString>

// A name from outside (a host camera id, a setup name) made fit to be part of a file name: the characters
// that a file name may not hold on Windows or Linux ("/", "\", ":", "*", "?", '"', "<", ">", "|" and control
// characters) and leading dots become "_", so that "../x" stays inside the folder it is written to.
QString safeFileName(const QString& name);
