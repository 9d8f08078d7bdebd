/*
 * Builds each standard host dialog as a short queue: setup with its style, title, any file type,
 * open, then a query of "dialog.result", all run in one block so the result is read after the
 * dialog closes.
 */
#include "zolt/ZoltDialog.h"

#include "zolt/CommandText.h"
#include "zolt/ZoltCommandQueue.h"

namespace {

std::string firstOf(const std::shared_ptr<std::vector<std::string>>& values)
{
    return values->empty() ? std::string() : values->front();
}

std::string fileDialog(const char* style, const std::string& title, const std::string& description,
    const std::string& extension)
{
    // Quoted once because the extension is both the first and the last argument of the file type
    // line; the pattern between them is "*." followed by the extension.
    const std::string ext = zt::Quote(extension);
    ZoltCommandQueue queue;
    queue.push("dialog.setup %s", style);
    queue.push("dialog.title %s", zt::Quote(title).c_str());
    queue.push("dialog.fileTypeCustom %s %s %s %s", ext.c_str(), zt::Quote(description).c_str(),
        zt::Quote("*." + extension).c_str(), ext.c_str());
    queue.push("dialog.open");
    auto result = queue.query("dialog.result ?");
    queue.run();
    // Empty when the query brought back no value.
    return firstOf(result);
}

} // namespace

std::string ZoltDialog::fileOpenDialog(const std::string& title, const std::string& description,
    const std::string& extension)
{
    return fileDialog("fileOpen", title, description, extension);
}

std::string ZoltDialog::saveFileDialog(const std::string& title, const std::string& description,
    const std::string& extension)
{
    return fileDialog("fileSave", title, description, extension);
}

std::string ZoltDialog::fileDirectoryDialog(const std::string& title)
{
    ZoltCommandQueue queue;
    queue.push("dialog.setup dir");
    queue.push("dialog.title %s", zt::Quote(title).c_str());
    queue.push("dialog.open");
    auto result = queue.query("dialog.result ?");
    queue.run();
    return firstOf(result);
}

void ZoltDialog::infoBox(const std::string& title, const std::string& message)
{
    ZoltCommandQueue queue;
    queue.push("dialog.setup info");
    queue.push("dialog.title %s", zt::Quote(title).c_str());
    queue.push("dialog.msg %s", zt::Quote(message).c_str());
    queue.push("+dialog.open");
    // Its values are not kept; infoBox returns once the queue has run.
    queue.query("dialog.result ?");
    queue.run();
}
