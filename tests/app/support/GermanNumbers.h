#pragma once
// The process's C library number format set to German for one test, as a German desktop session has it.

#include <clocale>
#include <string>

class GermanNumbers {
public:
    GermanNumbers() : old_(std::setlocale(LC_ALL, nullptr))
    {
        active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~GermanNumbers() { std::setlocale(LC_ALL, old_.c_str()); }

    bool active() const { return active_; }

private:
    std::string old_;
    bool active_ = false;
};
