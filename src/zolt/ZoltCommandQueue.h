#pragma once
// Host commands collected as texts and run in order inside one host command block
// named "Parvex"; a query hands back the values the host gives for it. Outside text
// formatted into a command must pass through zt::Quote so it stays one argument.

#include <memory>
#include <string>
#include <vector>

class CZtUser_CommandService;

class IZoltCommand {
public:
    virtual void run(CZtUser_CommandService& service) = 0;
    virtual ~IZoltCommand() = default;
};

// A command run as it stands; its result is not examined.
class ZoltCommand_Simple : public IZoltCommand {
public:
    explicit ZoltCommand_Simple(const std::string& text);
    void run(CZtUser_CommandService& service) override;

private:
    std::string mText;
};

// A query of the command's first argument; its values fill the result vector, which
// stays empty when the command cannot be made or the host refuses the query.
class ZoltCommand_Query : public IZoltCommand {
public:
    explicit ZoltCommand_Query(const std::string& text);
    void run(CZtUser_CommandService& service) override;
    std::shared_ptr<std::vector<std::string>> result() const { return mResult; }

private:
    std::string mText;
    std::shared_ptr<std::vector<std::string>> mResult;
};

class ZoltCommandQueue {
public:
    ZoltCommandQueue() = default;
    ~ZoltCommandQueue();
    ZoltCommandQueue(const ZoltCommandQueue&) = delete;
    ZoltCommandQueue& operator=(const ZoltCommandQueue&) = delete;

    // Appends a command formatted printf-style (any length).
    void push(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Appends a query formatted printf-style; its values arrive in the vector when the
    // queue runs.
    std::shared_ptr<std::vector<std::string>> query(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Runs every command in order inside one block "Parvex", then removes them. An
    // empty queue opens no block. Failures neither stop the run nor are reported.
    void run();
    // Removes every command without running it.
    void clear();

private:
    std::vector<IZoltCommand*> mCommands;
};
