// Saves that arrive in pieces (see save_sessions.h).
#include "save_sessions.h"

#include "base64.h"

namespace lumvo {

namespace {

const char* const kUnknown = "保存任务不存在或已结束";

CommandOutcome write_failure(const std::string& reason) { return CommandOutcome::failure("写入文件失败：" + reason); }

}  // namespace

// The file is opened before the session is listed, so a failed open uses up no id and leaves
// nothing to abort.
void SaveSessions::begin(const std::string& path, CommandReply reply) {
  auto session = std::make_shared<Session>();
  if (auto err = session->file.open(path)) return reply(write_failure(*err));
  session->path = path;
  std::string id;
  {
    std::lock_guard guard(lock_);
    id = std::to_string(next_id_++);
    sessions_[id] = session;
  }
  reply(CommandOutcome::of({{"id", id}, {"path", path}}));
}

// The caller gets its own share of the session, which stays alive even if another call takes it
// off the list meanwhile.
std::shared_ptr<SaveSessions::Session> SaveSessions::find(const std::string& id) const {
  std::lock_guard guard(lock_);
  const auto it = sessions_.find(id);
  return it == sessions_.end() ? nullptr : it->second;
}

// Finding and removing happen under one lock, so a session is handed out once: a second commit or
// abort with the same id gets nullptr.
std::shared_ptr<SaveSessions::Session> SaveSessions::take(const std::string& id) {
  std::lock_guard guard(lock_);
  const auto it = sessions_.find(id);
  if (it == sessions_.end()) return nullptr;
  auto session = std::move(it->second);
  sessions_.erase(it);
  return session;
}

void SaveSessions::write(const std::string& id, std::string data, CommandReply reply) {
  auto session = find(id);
  if (!session) return reply(write_failure(kUnknown));
  auto outcome = std::make_shared<CommandOutcome>(CommandOutcome::of(nullptr));
  auto text = std::make_shared<std::string>(std::move(data));
  // The ticket is drawn before the work is handed over, so pieces reach the file in the order of
  // the calls, whichever worker starts first.
  const auto ticket = session->turns.take_ticket();
  tasks_.run_blocking(
      [session, text, outcome, ticket] {
        // Decoding stays outside the turn, so several pieces can be decoded at once and only the
        // file writes wait for each other.
        const std::string bytes = decode_base64_tolerant(*text);
        text->clear();
        session->turns.run(ticket, [&] {
          if (auto err = session->file.write(bytes)) {
            session->file.abort();
            *outcome = write_failure(*err);
          }
        });
      },
      [this, id, outcome, reply = std::move(reply)] {
        // After a failed write the id is retired, so later pieces are answered as unknown. If a
        // commit or abort took the session already, this does nothing.
        if (outcome->kind == CommandOutcome::Kind::Error) take(id);
        reply(std::move(*outcome));
      });
}

void SaveSessions::commit(const std::string& id, CommandReply reply) {
  // Taking the session first means a write called after this no longer finds it. The id is spent
  // even if the commit fails.
  auto session = take(id);
  if (!session) return reply(write_failure(kUnknown));
  auto outcome = std::make_shared<CommandOutcome>(CommandOutcome::of(session->path));
  const auto ticket = session->turns.take_ticket();
  tasks_.run_blocking(
      [session, outcome, ticket] {
        session->turns.run(ticket, [&] {
          if (auto err = session->file.commit()) *outcome = write_failure(*err);
        });
      },
      [outcome, reply = std::move(reply)] { reply(std::move(*outcome)); });
}

void SaveSessions::abort(const std::string& id, CommandReply reply) {
  auto session = take(id);
  // An unknown id counts as success, for instance when a failed write has already ended the
  // session.
  if (!session) return reply(CommandOutcome::of(nullptr));
  // Writes may still be running on their workers: the file goes once they have ended.
  const auto ticket = session->turns.take_ticket();
  tasks_.run_blocking(
      [session, ticket] { session->turns.run(ticket, [&] { session->file.abort(); }); },
      [reply = std::move(reply)] { reply(CommandOutcome::of(nullptr)); });
}

void SaveSessions::abort_all() {
  std::map<std::string, std::shared_ptr<Session>> dropped;
  {
    std::lock_guard guard(lock_);
    // The list is emptied under the lock but the files are aborted after it is released, so
    // waiting for a turn does not block the other methods.
    dropped.swap(sessions_);
  }
  // This runs on the calling thread, not through `tasks_`. Sessions already taken by commit are no
  // longer listed and are not aborted here.
  for (auto& [id, session] : dropped) session->turns.run(session->turns.take_ticket(), [&] { session->file.abort(); });
}

std::size_t SaveSessions::open_count() const {
  std::lock_guard guard(lock_);
  return sessions_.size();
}

}  // namespace lumvo
