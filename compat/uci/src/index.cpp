// A per-package index of sections by name and by type, so tuple lookups
// (named and @type[N]) do not walk the section list. It hangs off p->priv,
// is built on the first lookup and dropped by every change that adds,
// removes, moves, renames or retypes a section.
#include "internal.hpp"

namespace uci {

SectionIndex &section_index(uci_package *p)
{
	if (p->priv)
		return *static_cast<SectionIndex *>(p->priv);
	auto *idx = new SectionIndex;
	try {
		uci_element *e;
		uci_foreach_element(&p->sections, e) {
			uci_section *s = uci_to_section(e);
			idx->all.push_back(s);
			idx->by_type[s->type].push_back(s);
			idx->by_name.emplace(e->name, s); // the first of a name wins
		}
	} catch (...) {
		delete idx;
		throw;
	}
	p->priv = idx;
	return *idx;
}

void index_drop(uci_package *p)
{
	delete static_cast<SectionIndex *>(p->priv);
	p->priv = nullptr;
}

} // namespace uci
