#pragma once
// Small files written and read back by the application's tests.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

// Writes bytes to path, making its folder first.
inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// The file's bytes, or "<missing>" when it cannot be read.
inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A two-point .cube file that swaps red and blue.
inline const QByteArray kSwapCube = "LUT_3D_SIZE 2\n0 0 0\n0 0 1\n0 1 0\n0 1 1\n1 0 0\n1 0 1\n1 1 0\n1 1 1\n";

// A data folder as the operator's looks after a while: stills of two cameras, a folder of older grades and a LUT.
inline void fillDataFolder(const QString& dir)
{
    QDir().mkpath(dir + "/Stills");
    QDir().mkpath(dir + "/Older grades");
    QImage still(8, 4, QImage::Format_RGB32);
    still.fill(Qt::red);
    for (const char* name : {"CamMain-261217-0930.png", "CamPrompter-261217-0931.png"})
        EXPECT_TRUE(still.save(dir + "/Stills/" + name)) << name;
    writeFile(dir + "/Warm.look.cube", kSwapCube);
}
