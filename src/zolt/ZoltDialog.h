#pragma once
// The host's standard dialogs, each run as one queued command block. Titles,
// descriptions, extensions and messages may hold any text: each reaches the host as
// one argument.

#include <string>

class ZoltDialog {
public:
    ZoltDialog() = delete;

    // The chosen file, or empty when the user cancelled. The extension is given without
    // its dot ("pvxar"); the description names the file type ("Parvex").
    static std::string fileOpenDialog(const std::string& title, const std::string& description,
        const std::string& extension);
    static std::string saveFileDialog(const std::string& title, const std::string& description,
        const std::string& extension);
    // The chosen folder, or empty when the user cancelled.
    static std::string fileDirectoryDialog(const std::string& title);
    // Shows a message; returns when it is closed.
    static void infoBox(const std::string& title, const std::string& message);
};
