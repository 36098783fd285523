// The server's work on its thread: hearing the launcher's switch on the
// session bus, joining the accessibility bus while assistive technology is
// on, answering clients from the tree, and telling them what changed.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "kv2d/linux/accessibility/calls.h"
#include "kv2d/linux/accessibility/connection.h"
#include "kv2d/linux/accessibility/methods.h"
#include "kv2d/linux/accessibility/replies.h"
#include "kv2d/linux/accessibility/shared.h"

namespace kv2d::platform::accessibility {

class Server final : private Effects {
public:
  Server(std::shared_ptr<EngineAndServer> shared, std::string root_address, std::string program);
  ~Server();
  // Until the engine stops it, or there is nothing left to watch.
  void Run();

private:
  enum class Phase : uint8_t { kOff, kAddress, kWelcome, kServing };

  void Ask(AccessibleRequest request) override;
  void PressReturn(uint32_t window) override;

  bool Stopping();
  void Step();
  void Wait();
  void OpenSession();
  void WithoutSession();
  void SessionWelcomed();
  bool TookAnswer(Connection &connection, DBusMessage *message, void (Server::*welcomed)(), void (Server::*refused)());
  void OnSession(Connection &connection, DBusMessage *message);
  void OnBus(Connection &connection, DBusMessage *message);
  void Answered(const Response &answer, DBusMessage *message);
  void TimedOut(Awaited what);
  void AskStatus();
  void TakeStatus(const Status &status);
  void Serve();
  void ConnectBus(const std::string &address);
  void BeginServing();
  void GiveUp();
  void StopServing();
  void Update();
  void Socket(int fd, bool open);
  void Retire(std::unique_ptr<Connection> &connection);

  std::shared_ptr<EngineAndServer> shared_;
  const std::string root_address_; // from the X root window, checked
  const std::string program_;
  Calls calls_;
  std::unique_ptr<Connection> session_, bus_;
  std::vector<std::unique_ptr<Connection>> retired_; // closed once out of their dispatch
  bool session_ready_ = false;
  std::string launcher_; // the launcher's unique name on the session bus
  bool status_again_ = false;
  bool enabled_ = false, screen_reader_ = false;
  Phase phase_ = Phase::kOff;
  bool embedded_ = false;
  Names names_;
  int32_t application_id_ = 0;
  Tree tree_;
};

} // namespace kv2d::platform::accessibility
