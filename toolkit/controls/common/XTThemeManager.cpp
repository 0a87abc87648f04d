/*
 * Implements the style, factory, host and manager classes declared in the header. A factory owns
 * its current style and keeps an intrusive singly linked list of hosts, chained through each
 * host's m_pNextHost, so a host can be on one list at a time. A host joins its shared factory when
 * it is constructed, and it leaves the list when it is destroyed or while it switches to or from a
 * private factory. The manager owns the shared factories in a vector keyed by runtime class,
 * creates them on the first request and deletes them when it is destroyed. Styles are made lazily
 * by a host's GetTheme, or eagerly when the manager's id changes.
 */
#include "toolkit/controls/common/XTThemeManager.h"

// DYNCREATE lets CreateObject build a factory from its CRuntimeClass, which both GetFactory and
// CreateFactory rely on.
IMPLEMENT_DYNCREATE(CXTThemeManagerStyleFactory, CObject)

CXTThemeManagerStyleFactory::~CXTThemeManagerStyleFactory()
{
    delete m_pTheme;
    m_pTheme = nullptr;
    // Hosts that outlive their shared factory (at process exit) must not
    // reach back into it.
    for (CXTThemeManagerStyleHost* host = m_pHostList; host;) {
        CXTThemeManagerStyleHost* next = host->m_pNextHost;
        if (host->m_pSharedFactory == this)
            host->m_pSharedFactory = nullptr;
        host->m_pNextHost = nullptr;
        host = next;
    }
    m_pHostList = nullptr;
}

CXTThemeManagerStyle* CXTThemeManagerStyleFactory::CreateTheme(int /*nTheme*/)
{
    // With no style, GetTheme returns null and a host falls back to its undecorated behaviour.
    return nullptr;
}

void CXTThemeManagerStyleFactory::RefreshMetrics()
{
    if (m_pTheme)
        m_pTheme->RefreshMetrics();
}

CXTThemeManagerStyle* CXTThemeManagerStyleFactory::CreateStyle(int nTheme)
{
    CXTThemeManagerStyle* style = CreateTheme(nTheme);
    if (style)
        style->m_nTheme = nTheme;
    return style;
}

void CXTThemeManagerStyleFactory::Adopt(CXTThemeManagerStyle* pStyle)
{
    // Adopting the current style again does not delete it.
    if (pStyle != m_pTheme)
        delete m_pTheme;
    m_pTheme = pStyle;
    if (m_pTheme) {
        // Only the back-pointer and the metrics change here; hosts are told only through SetTheme.
        m_pTheme->m_pFactory = this;
        m_pTheme->RefreshMetrics();
    }
}

void CXTThemeManagerStyleFactory::SetTheme(CXTThemeManagerStyle* pStyle)
{
    Adopt(pStyle);
    for (CXTThemeManagerStyleHost* host = m_pHostList; host; host = host->m_pNextHost)
        host->OnThemeChanged();
}

void CXTThemeManagerStyleFactory::AddHost(CXTThemeManagerStyleHost* pHost)
{
    // New hosts are pushed onto the front; there is no duplicate check, so a host that is already
    // listed must not be added again.
    pHost->m_pNextHost = m_pHostList;
    m_pHostList = pHost;
}

void CXTThemeManagerStyleFactory::RemoveHost(CXTThemeManagerStyleHost* pHost)
{
    // Walking pointer-to-link removes the head and inner nodes the same way; a host that is not
    // listed leaves the list unchanged.
    for (CXTThemeManagerStyleHost** link = &m_pHostList; *link; link = &(*link)->m_pNextHost) {
        if (*link == pHost) {
            *link = pHost->m_pNextHost;
            pHost->m_pNextHost = nullptr;
            return;
        }
    }
}

int CXTThemeManagerStyleFactory::GetHostCount() const
{
    int count = 0;
    for (CXTThemeManagerStyleHost* host = m_pHostList; host; host = host->m_pNextHost)
        ++count;
    return count;
}

CXTThemeManagerStyleHost::CXTThemeManagerStyleHost(CRuntimeClass* pFactoryClass) : m_pFactoryClass(pFactoryClass)
{
    // Without a shared factory the host is on no list, and GetTheme returns null until it gets a
    // private style.
    m_pSharedFactory = XTGetThemeManager()->GetFactory(pFactoryClass);
    if (m_pSharedFactory)
        m_pSharedFactory->AddHost(this);
}

CXTThemeManagerStyleHost::~CXTThemeManagerStyleHost()
{
    // Unlinks from the private factory when there is one, because that is the list the host joined
    // last.
    if (CXTThemeManagerStyleFactory* factory = GetFactory())
        factory->RemoveHost(this);
    if (m_bOwnsPrivateFactory)
        delete m_pPrivateFactory;
    m_pPrivateFactory = nullptr;
}

CXTThemeManagerStyleFactory* CXTThemeManagerStyleHost::CreateFactory()
{
    CObject* object = m_pFactoryClass ? m_pFactoryClass->CreateObject() : nullptr;
    auto* factory = dynamic_cast<CXTThemeManagerStyleFactory*>(object);
    // An object of the wrong class is deleted rather than returned.
    if (!factory)
        delete object;
    return factory;
}

CXTThemeManagerStyle* CXTThemeManagerStyleHost::GetTheme()
{
    CXTThemeManagerStyleFactory* factory = GetFactory();
    if (!factory)
        return nullptr;
    // A shared factory gets the manager's current id the first time any host needs a style.
    if (!factory->m_pTheme)
        factory->Adopt(factory->CreateStyle(XTGetThemeManager()->GetTheme()));
    return factory->m_pTheme;
}

BOOL CXTThemeManagerStyleHost::SetTheme(CXTThemeManagerStyle* pStyle)
{
    // Going back to the shared style when no private one is held changes nothing.
    if (!m_pPrivateFactory && !pStyle)
        return FALSE;
    // The host leaves its current list before the factory changes and joins the new one at the
    // end.
    if (CXTThemeManagerStyleFactory* factory = GetFactory())
        factory->RemoveHost(this);
    if (m_bOwnsPrivateFactory)
        delete m_pPrivateFactory;
    m_pPrivateFactory = nullptr;
    m_bOwnsPrivateFactory = FALSE;
    if (pStyle) {
        m_pPrivateFactory = CreateFactory();
        if (m_pPrivateFactory) {
            // The private factory has no hosts yet, so its SetTheme notifies nobody, and the host
            // is told exactly once, below.
            m_pPrivateFactory->SetTheme(pStyle);
            m_bOwnsPrivateFactory = TRUE;
        } else {
            delete pStyle; // taken, and nowhere to keep it
        }
    }
    OnThemeChanged();
    if (CXTThemeManagerStyleFactory* factory = GetFactory())
        factory->AddHost(this);
    return TRUE;
}

BOOL CXTThemeManagerStyleHost::SetTheme(int nTheme)
{
    // The shared factory only makes the style; the style then lives in a new private factory.
    // Without a shared factory this becomes SetTheme(nullptr).
    return SetTheme(m_pSharedFactory ? m_pSharedFactory->CreateStyle(nTheme) : nullptr);
}

CXTThemeManager::~CXTThemeManager()
{
    for (auto& [runtimeClass, factory] : m_factories)
        delete factory;
    m_factories.clear();
}

void CXTThemeManager::SetTheme(int nTheme)
{
    if (nTheme == m_nTheme)
        return;
    m_nTheme = nTheme;
    // Only factories already created get a new style, and private factories are not in this list,
    // so hosts with a private style are untouched.
    for (auto& [runtimeClass, factory] : m_factories)
        factory->SetTheme(factory->CreateStyle(nTheme));
}

CXTThemeManagerStyleFactory* CXTThemeManager::GetFactory(CRuntimeClass* pFactoryClass)
{
    if (!pFactoryClass)
        return nullptr;
    for (auto& [runtimeClass, factory] : m_factories)
        if (runtimeClass == pFactoryClass)
            return factory;
    CObject* object = pFactoryClass->CreateObject();
    auto* factory = dynamic_cast<CXTThemeManagerStyleFactory*>(object);
    if (!factory) {
        delete object;
        return nullptr;
    }
    m_factories.emplace_back(pFactoryClass, factory);
    return factory;
}

CXTThemeManager* XTGetThemeManager()
{
    // The manager is destroyed at process exit, which is when a factory's destructor may still
    // find hosts on its list.
    static CXTThemeManager manager;
    return &manager;
}

BOOL XTEnableControlThemes(BOOL bEnable)
{
    XTGetThemeManager()->SetTheme(bEnable ? xtThemeOfficeXP : xtThemeDefault);
    // The result echoes the argument, not the earlier state.
    return bEnable;
}
