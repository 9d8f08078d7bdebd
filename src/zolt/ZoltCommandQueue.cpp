/*
 * Queues host command texts as owned command objects and runs them in order within one "Parvex"
 * command block. push and query format their text printf-style; a query also hands back a shared
 * vector that its command fills when the queue runs, so the caller must run the queue before
 * reading that vector. The queue owns each command from push until run or clear deletes it.
 */
#include "zolt/ZoltCommandQueue.h"

#include <cstdarg>

#include "ParvexHelpers.h"
#include "zolt/sdk/CZtUser_CommandService.h"

ZoltCommand_Simple::ZoltCommand_Simple(const std::string& text) : mText(text)
{
}

void ZoltCommand_Simple::run(CZtUser_CommandService& service)
{
    service.ExecuteArgString(0xFFFFFFFFu, 0, mText.c_str());
}

ZoltCommand_Query::ZoltCommand_Query(const std::string& text)
    : mText(text), mResult(std::make_shared<std::vector<std::string>>())
{
}

void ZoltCommand_Query::run(CZtUser_CommandService& service)
{
    CZtUser_Command command;
    // Either failure leaves the result vector empty, as it was made.
    if (ZtFailed(service.NewCommand(command, mText.c_str())))
        return;
    CZtUser_ValueArray values;
    if (ZtFailed(service.QueryIndex(command, 0, values)))
        return;
    const unsigned count = values.Count();
    // Sized first so each value is written into its own slot in index order.
    mResult->resize(count);
    for (unsigned i = 0; i < count; ++i)
        values.String(i, (*mResult)[i]);
}

ZoltCommandQueue::~ZoltCommandQueue()
{
    clear();
}

void ZoltCommandQueue::push(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = vformatter(format, args);
    va_end(args);
    auto command = std::make_unique<ZoltCommand_Simple>(text);
    mCommands.push_back(command.get());
    // Released only after push_back succeeds: should the vector fail to grow, the unique_ptr still
    // deletes the command.
    command.release();
}

std::shared_ptr<std::vector<std::string>> ZoltCommandQueue::query(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = vformatter(format, args);
    va_end(args);
    auto command = std::make_unique<ZoltCommand_Query>(text);
    // The result pointer is copied out before ownership passes to the queue, so it stays valid
    // after run deletes the command.
    std::shared_ptr<std::vector<std::string>> result = command->result();
    mCommands.push_back(command.get());
    command.release();
    return result;
}

void ZoltCommandQueue::run()
{
    if (mCommands.empty())
        return;
    // The list is taken out first, so a command that queues into this queue while it
    // runs is kept for the next run rather than lost or run twice.
    std::vector<IZoltCommand*> commands;
    commands.swap(mCommands);
    CZtUser_CommandService service;
    service.BlockBegin("Parvex", 0);
    for (IZoltCommand* command : commands) {
        try {
            command->run(service);
        } catch (...) {
            // A failing command never stops the others nor leaves the block open.
        }
    }
    service.BlockEnd();
    for (IZoltCommand* command : commands)
        delete command;
}

void ZoltCommandQueue::clear()
{
    for (IZoltCommand* command : mCommands)
        delete command;
    mCommands.clear();
}
