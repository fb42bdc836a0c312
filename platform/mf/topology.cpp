// Topologies: nodes with their objects and attributes, and the connections
// from each node's outputs to the next nodes' inputs.
#include <algorithm>
#include <atomic>
#include <map>
#include <new>
#include <set>
#include <vector>

#include "platform/mf/attribute_store.h"
#include "platform/mf/work_queue.h"

namespace platform::mf {
namespace {

// Node IDs come from one process-wide counter that starts at 1, so every node gets a distinct ID
// even across topologies; the atomic increment lets threads create nodes concurrently.
std::atomic<TOPOID> g_next_node_id{1};

// A node's type and ID are fixed for its life, while its object, outputs and inputs change under
// m_mutex. Outputs hold references to downstream nodes, but inputs are kept only as index numbers.
class TopologyNode final : public AttributesObject<IMFTopologyNode> {
public:
    explicit TopologyNode(MF_TOPOLOGY_TYPE type) : m_type(type), m_id(g_next_node_id++) {}

    HRESULT SetObject(IUnknown* pObject) override {
        std::lock_guard lock(m_mutex);
        m_object = ComPtr<IUnknown>::Share(pObject);
        return S_OK;
    }
    HRESULT GetObject(IUnknown** ppObject) override {
        if (!ppObject) return E_POINTER;
        std::lock_guard lock(m_mutex);
        *ppObject = ComPtr<IUnknown>(m_object).Detach();
        // When no object has been set, this returns E_FAIL and leaves *ppObject null.
        return *ppObject ? S_OK : E_FAIL;
    }
    HRESULT GetNodeType(MF_TOPOLOGY_TYPE* pType) override {
        if (!pType) return E_POINTER;
        *pType = m_type;
        return S_OK;
    }
    HRESULT GetTopoNodeID(TOPOID* pID) override {
        if (!pID) return E_POINTER;
        *pID = m_id;
        return S_OK;
    }
    HRESULT GetInputCount(DWORD* pcInputs) override {
        if (!pcInputs) return E_POINTER;
        std::lock_guard lock(m_mutex);
        *pcInputs = static_cast<DWORD>(m_inputs.size());
        return S_OK;
    }
    HRESULT GetOutputCount(DWORD* pcOutputs) override {
        if (!pcOutputs) return E_POINTER;
        std::lock_guard lock(m_mutex);
        *pcOutputs = static_cast<DWORD>(m_outputs.size());
        return S_OK;
    }
    HRESULT ConnectOutput(DWORD dwOutputIndex, IMFTopologyNode* pDownstreamNode,
                          DWORD dwInputIndexOnDownstreamNode) override {
        if (!pDownstreamNode) return E_POINTER;
        // Only nodes of this class can be connected, because the downstream node's mutex and input
        // set are used directly.
        auto* downstream = dynamic_cast<TopologyNode*>(pDownstreamNode);
        // A node cannot connect to itself, an output node has no outputs, and a source-stream node
        // takes no inputs; for example, linking a source-stream node's output to another
        // source-stream node gives E_INVALIDARG.
        if (!downstream || downstream == this || m_type == MF_TOPOLOGY_OUTPUT_NODE ||
            downstream->m_type == MF_TOPOLOGY_SOURCESTREAM_NODE)
            return E_INVALIDARG;
        {
            // The two nodes' locks are taken one after the other, never together, so threads
            // connecting two nodes toward each other cannot deadlock.
            std::lock_guard lock(m_mutex);
            // Reusing an output index replaces its entry. Indices need not be contiguous, so
            // GetOutputCount counts connected indices: outputs 0 and 5 give a count of 2.
            m_outputs[dwOutputIndex] = {ComPtr<IMFTopologyNode>::Share(pDownstreamNode), dwInputIndexOnDownstreamNode};
        }
        // The downstream side only counts its inputs: a reference back would
        // make a cycle that keeps both nodes forever.
        std::lock_guard lock(downstream->m_mutex);
        // Because m_inputs is a set, two connections into the same input index count as one input.
        downstream->m_inputs.insert(dwInputIndexOnDownstreamNode);
        return S_OK;
    }
    HRESULT GetOutput(DWORD dwOutputIndex, IMFTopologyNode** ppDownstreamNode,
                      DWORD* pdwInputIndexOnDownstreamNode) override {
        if (!ppDownstreamNode || !pdwInputIndexOnDownstreamNode) return E_POINTER;
        *ppDownstreamNode = nullptr;
        std::lock_guard lock(m_mutex);
        auto found = m_outputs.find(dwOutputIndex);
        // An output index that was never connected gives MF_E_INVALIDREQUEST, with
        // *ppDownstreamNode left null.
        if (found == m_outputs.end()) return MF_E_INVALIDREQUEST;
        *ppDownstreamNode = ComPtr<IMFTopologyNode>(found->second.first).Detach();
        *pdwInputIndexOnDownstreamNode = found->second.second;
        return S_OK;
    }
    HRESULT GetInput(DWORD, IMFTopologyNode** ppUpstreamNode, DWORD*) override {
        if (ppUpstreamNode) *ppUpstreamNode = nullptr;
        return E_NOTIMPL;  // nodes know their inputs only by number (see ConnectOutput)
    }

private:
    const MF_TOPOLOGY_TYPE m_type;
    const TOPOID m_id;
    std::mutex m_mutex;
    ComPtr<IUnknown> m_object;
    // Maps an output index to the downstream node and the input index on that node.
    std::map<DWORD, std::pair<ComPtr<IMFTopologyNode>, DWORD>> m_outputs;
    // Input indices that some upstream node has connected to.
    std::set<DWORD> m_inputs;
};

// A topology holds references to its nodes in the order they were added. GetNode indexes this
// order, and removing a node shifts later nodes down by one.
class Topology final : public AttributesObject<IMFTopology> {
public:
    HRESULT AddNode(IMFTopologyNode* pNode) override {
        if (!pNode) return E_POINTER;
        std::lock_guard lock(m_mutex);
        // A node already in the topology is refused, so each node appears at most once.
        if (std::any_of(m_nodes.begin(), m_nodes.end(), [&](const auto& node) { return node.Get() == pNode; }))
            return E_INVALIDARG;
        // The count is reported as a WORD, so adding stops at 0xFFFF nodes and GetNodeCount's cast
        // stays exact.
        if (m_nodes.size() >= 0xFFFF) return E_OUTOFMEMORY;
        m_nodes.push_back(ComPtr<IMFTopologyNode>::Share(pNode));
        return S_OK;
    }
    HRESULT RemoveNode(IMFTopologyNode* pNode) override {
        std::lock_guard lock(m_mutex);
        const auto before = m_nodes.size();
        std::erase_if(m_nodes, [&](const auto& node) { return node.Get() == pNode; });
        // A null or absent node matches nothing and gives E_INVALIDARG.
        return m_nodes.size() != before ? S_OK : E_INVALIDARG;
    }
    HRESULT GetNodeCount(WORD* pwNodes) override {
        if (!pwNodes) return E_POINTER;
        std::lock_guard lock(m_mutex);
        *pwNodes = static_cast<WORD>(m_nodes.size());
        return S_OK;
    }
    HRESULT GetNode(WORD wIndex, IMFTopologyNode** ppNode) override {
        if (!ppNode) return E_POINTER;
        *ppNode = nullptr;
        std::lock_guard lock(m_mutex);
        // Valid indices run from 0 to count - 1; with 3 nodes, index 3 gives E_INVALIDARG.
        if (wIndex >= m_nodes.size()) return E_INVALIDARG;
        *ppNode = ComPtr<IMFTopologyNode>(m_nodes[wIndex]).Detach();
        return S_OK;
    }
    HRESULT Clear() override {
        std::lock_guard lock(m_mutex);
        // Only the topology's own references are dropped; connections between the nodes remain.
        m_nodes.clear();
        return S_OK;
    }

private:
    std::mutex m_mutex;
    std::vector<ComPtr<IMFTopologyNode>> m_nodes;
};

}  // namespace
}  // namespace platform::mf

HRESULT MFCreateTopology(IMFTopology** ppTopo) {
    if (!ppTopo) return E_POINTER;
    *ppTopo = nullptr;
    // Topologies and nodes are created only while MFStartup has been called more often than
    // MFShutdown.
    if (!platform::mf::PipelineRunning()) return MF_E_PLATFORM_NOT_INITIALIZED;
    *ppTopo = new (std::nothrow) platform::mf::Topology;
    return *ppTopo ? S_OK : E_OUTOFMEMORY;
}

HRESULT MFCreateTopologyNode(MF_TOPOLOGY_TYPE NodeType, IMFTopologyNode** ppNode) {
    if (!ppNode) return E_POINTER;
    *ppNode = nullptr;
    // Node types outside the range from output node to tee node are refused before anything is
    // allocated.
    if (NodeType < MF_TOPOLOGY_OUTPUT_NODE || NodeType > MF_TOPOLOGY_TEE_NODE) return E_INVALIDARG;
    if (!platform::mf::PipelineRunning()) return MF_E_PLATFORM_NOT_INITIALIZED;
    *ppNode = new (std::nothrow) platform::mf::TopologyNode(NodeType);
    return *ppNode ? S_OK : E_OUTOFMEMORY;
}
