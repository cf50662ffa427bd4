// Saves that arrive in pieces: the page opens a session on a path (after the save dialog,
// or on an output of a conversion), sends the file's bytes chunk by chunk as they are made,
// then commits or aborts. The bytes go to a temporary in the target's folder that takes the
// target's place at commit (see StreamedFile); abort, a failed write, or the page going
// away removes it, so a cancelled or failed export leaves no file behind.
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "atomic_write.h"
#include "command_table.h"
#include "platform/task_runner.h"
#include "serial_turns.h"

namespace lumvo {

class SaveSessions {
 public:
  explicit SaveSessions(TaskRunner& tasks) : tasks_(tasks) {}
  SaveSessions(const SaveSessions&) = delete;
  SaveSessions& operator=(const SaveSessions&) = delete;
  ~SaveSessions() { abort_all(); }

  // Replies {id, path}, or "写入文件失败：{reason}" when no temporary can be made there.
  void begin(const std::string& path, CommandReply reply);
  // Decodes the Base64 `data` and appends it, off the UI thread; replies null. A failed write
  // ends the session and removes its temporary.
  void write(const std::string& id, std::string data, CommandReply reply);
  // Puts the file in place, off the UI thread; replies with its path.
  void commit(const std::string& id, CommandReply reply);
  // Ends the session and removes its temporary; replies null (also for an unknown id).
  void abort(const std::string& id, CommandReply reply);
  // The page has gone away: every open session is dropped.
  void abort_all();

  std::size_t open_count() const;

 private:
  struct Session {
    SerialTurns turns;  // writes run on worker threads, one at a time per session, in order
    StreamedFile file;
    std::string path;
  };
  std::shared_ptr<Session> find(const std::string& id) const;
  std::shared_ptr<Session> take(const std::string& id);

  TaskRunner& tasks_;
  mutable std::mutex lock_;
  std::map<std::string, std::shared_ptr<Session>> sessions_;
  unsigned long next_id_ = 1;
};

}  // namespace lumvo
