// The judge tables read from "iv.txt": twenty fall-back labels, one per key, and the
// judge blocks that IVG tries in file order. Both lists belong to the script group.
#pragma once

#include <cstdint>
#include <string>

#include "lib/list.h"

namespace TextScript {

class IVJUMPTABLEGROUP;
class IVJUDGETABLEGROUP;

// One fall-back entry; entry i of the jump list is the fall-back for key i.
class IVJUMPTABLENODE : public CListNode<IVJUMPTABLENODE, IVJUMPTABLEGROUP> {
public:
    std::u16string m_strLabel;  // upper-cased; empty when the line named none
};

class IVJUMPTABLEGROUP : public CListGroup<IVJUMPTABLEGROUP, IVJUMPTABLENODE> {};

// Operator bytes of a condition; 0 is the operator that never holds.
enum : uint8_t {
    IV_OP_NEVER = 0,
    IV_OP_EQUAL = '=',
    IV_OP_GREATER = '>',
    IV_OP_GREATER_EQUAL = ']',
    IV_OP_LESS = '<',
    IV_OP_LESS_EQUAL = '[',
    IV_OP_NOT_EQUAL = '!',
};

struct IVJUDGECONDITION {
    std::u16string m_strVariable;  // upper-cased
    std::u16string m_strValue;     // a name or a number, upper-cased
    uint8_t m_nOperator = IV_OP_NEVER;
};

// True when a and b satisfy the operator byte.
bool JudgeConditionHolds(uint8_t op, int32_t a, int32_t b);

// One judge block: when every condition holds, IVG with this key jumps to the label.
class IVJUDGETABLENODE : public CListNode<IVJUDGETABLENODE, IVJUDGETABLEGROUP> {
public:
    static constexpr int kMaxConditions = 8;

    int32_t m_nKey = 0;
    std::u16string m_strLabel;  // upper-cased
    int32_t m_nConditions = 0;  // 0 to 8
    IVJUDGECONDITION m_Conditions[kMaxConditions];
};

class IVJUDGETABLEGROUP : public CListGroup<IVJUDGETABLEGROUP, IVJUDGETABLENODE> {};

}  // namespace TextScript
