#include "BoardIdentity.h"

#include "ErrorText.h"

namespace varnox::link {

BoardIdentity::BoardIdentity(ByteExchange& exchange, MemoryAccess& memory,
                             const std::filesystem::path& programFolder)
    : m_exchange(exchange), m_memory(memory), m_faultTexts(programFolder, faultCodesFileName) {}

int BoardIdentity::firmwareRevision() {
    if (!m_exchange.OnlineMode || m_exchange.CommError) return noRevision;
    // A failed read is no revision, not revision 0.
    const auto value = m_memory.read(firmwareRevisionCell);
    return value ? static_cast<int>(*value) : noRevision;
}

int BoardIdentity::faultCode() {
    return static_cast<int>(m_memory.read(faultCodeCell).value_or(0));
}

std::string BoardIdentity::faultDescription(int FltCode) {
    const std::string code = hexCode(FltCode);
    const std::string result = "Fault Code (" + code + "H): ";
    const CodeTable* table = m_faultTexts.table();
    if (table == nullptr) return result + "--- Fault File Not Found ---";
    // The first record with the code ends the search, so damage after it goes unnoticed.
    if (const std::string* text = table->first(code)) return result + *text;
    if (const auto damage = m_faultTexts.damageToReport()) {
        m_exchange.prompter().ask({errorNumberText(damage->number, damage->description),
                                   "RSComm FaultDescription", Icon::Information, Buttons::Ok});
    }
    return result;
}

}  // namespace varnox::link
