// vellmora-devserver: serves a content folder as the showroom backend until SIGINT or SIGTERM.
// Prints its base address on stdout once it listens; log lines go to stderr.
#include <CLI/CLI.hpp>

#include <csignal>
#include <filesystem>
#include <iostream>

#include "platform/core/Log.h"
#include "tools/devserver/DevServer.h"

// Options are read first, then the log file and the fault rules are checked, and only then does
// the server start, so a bad rule ends the process before it listens. The exit code is 1 when the
// log file cannot be opened or the server does not start, and 2 for a bad fault rule.
int main(int argc, char** argv) {
  CLI::App app{"Vellmora development backend"};
  devserver::Options options;
  std::string content;
  std::vector<std::string> faults;
  app.add_option("--content", content, "content folder to serve")->required();
  app.add_option("--host", options.host, "address to listen on")->capture_default_str();
  // Set before add_option, because capture_default_str takes the value the variable holds at that
  // moment for the help text.
  options.port = 8470;
  app.add_option("--port", options.port, "port to listen on (0 = any free port)")->capture_default_str();
  std::string logFile;
  app.add_option("--log", logFile, "also write the log lines into this file");
  app.add_option("--mail", options.mailDir,
                 "folder for received enquiries, one .eml file each (default: mail/ beside the --log file; "
                 "without either, enquiries are answered and logged but not kept)");
  app.add_option("--max-body", options.maxBodyBytes, "largest request body read, in bytes (larger: 413)")
      ->capture_default_str();
  app.add_option("--head-timeout", options.headTimeoutSeconds, "seconds a client has to send a whole request head")
      ->capture_default_str();
  std::string passcodes;
  app.add_option("--passcodes", passcodes,
                 "file of the VIP passcodes that validate, {\"codes\": [...]} (default: CONTENT/passcodes.json)");
  app.add_option("--fault", faults, "fault rule, e.g. \"/api/cars/media status=500 times=3\" (repeatable)");
  // The macro returns from main on a parse error and also for --help, so nothing below runs then.
  CLI11_PARSE(app, argc, argv);
  options.contentDir = content;
  options.passcodesFile = passcodes;
  if (!logFile.empty()) {
    if (!engine::Log::AddFile(logFile)) {
      std::cerr << "vellmora-devserver: cannot open log file \"" << logFile << "\"\n";
      return 1;
    }
    if (options.mailDir.empty()) {
      // Made absolute first, because a bare file name has an empty parent: "dev.log" given in /srv
      // leads to /srv/mail.
      const std::filesystem::path beside = std::filesystem::absolute(logFile).parent_path() / "mail";
      options.mailDir = beside.string();
    }
  }

  std::vector<devserver::FaultRule> rules;
  for (const auto& text : faults) {
    std::string error;
    auto rule = devserver::ParseFaultRule(text, &error);
    if (!rule) {
      std::cerr << "vellmora-devserver: bad --fault \"" << text << "\": " << error << "\n";
      return 2;
    }
    rules.push_back(*rule);
  }

  // The signals are taken by sigwait below; block them before any server thread exists.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // New threads inherit this mask. With the signals unblocked in a server thread, their default
  // action could end the process before Stop runs.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  devserver::DevServer server(options);
  if (!server.Start()) return 1;
  for (auto& rule : rules) server.AddFault(rule);
  // Printed after the fault rules are in place, so a caller that waits for this line meets them
  // from its first request; endl flushes it even into a pipe.
  std::cout << server.BaseUrl() << std::endl;

  int received = 0;
  sigwait(&signals, &received);
  engine::Log::Infof("[DEVSERVER] signal {}: stopping", received);
  server.Stop();
  return 0;
}
