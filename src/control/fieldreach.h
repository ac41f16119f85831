#pragma once

#include <string>
#include <vector>

// How stored fields of a record reach the unit: the fields, named by their members, and the step
// (`How`) that brings their stored values there together. A record's list of them names each
// field once, in the order the power-on applies them; a setter, once its change is stored,
// applies the entries that name the fields it changed, each once.
template <class Record, class How>
struct FieldReach {
    using Field = std::string Record::*;

    std::vector<Field> fields;
    How how;

    bool names(Field field) const {
        for (const Field named : fields) {
            if (named == field)
                return true;
        }
        return false;
    }

    // The entries of the list that name one of the changed fields, in the list's order.
    static std::vector<const FieldReach*> of(const std::vector<FieldReach>& list,
                                             const std::vector<Field>& changed) {
        std::vector<const FieldReach*> found;
        for (const FieldReach& entry : list) {
            for (const Field field : changed) {
                if (entry.names(field)) {
                    found.push_back(&entry);
                    break;
                }
            }
        }
        return found;
    }
};
