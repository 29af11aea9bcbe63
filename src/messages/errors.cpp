#include "messages/errors.h"

namespace quorbel {

std::string CannotCreateMessage(const std::string& path) {
  return "ﾌｧｲﾙ " + path + " を作成できません";
}

std::string StreamWriteMessage() {
  return "ｽﾄﾘｰﾑへの書き込みｴﾗｰ";
}

std::string CannotWriteMessage(const std::string& path) {
  return path + " に書き込めません";
}

std::string ErrorBoxText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

}  // namespace quorbel
