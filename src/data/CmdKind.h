// Command kinds with the game's own numbering. Flow lists number them 1..39;
// item lists use a second numbering that holds only kinds 16..39 (item kind
// k is flow kind k + 15, except item kind 1, the flow change of items).
#pragma once

#include <cstdint>

namespace ulv {

enum class CmdKind : int8_t {
    None = 0,
    Wait = 1,            // ウエイト
    Straight = 2,        // 直線移動
    GroundTurn = 3,      // 地上折り返し移動
    Circle = 4,          // 円移動
    Charge = 5,          // 突撃移動
    Homing = 6,          // 誘導移動
    AvoidOffScreen = 7,  // 画面外回避移動
    CancelMove = 8,      // 移動の無効化
    Turn = 9,            // 向き変更
    Jump = 10,           // ジャンプ
    Shot = 11,           // ショット
    Sword = 12,          // ソード
    SummonBlock = 13,    // ブロック召喚
    SummonChara = 14,    // キャラ召喚
    SummonItem = 15,     // アイテム召喚
    FlowOp = 16,         // フローの操作
    StageClear = 17,     // ステージクリア
    GameWait = 18,       // ゲームウエイト
    Message = 19,        // メッセージ
    Warp = 20,           // ワープ
    SetTarget = 21,      // ターゲットの設定
    Status = 22,         // ステータスの操作
    Status2 = 23,        // ステータスの操作2
    Vanish = 24,         // 消滅
    TakeItem = 25,       // アイテムの取得
    Graphic = 26,        // グラフィックの変更
    AnimSet = 27,        // 基本アニメセットの変更
    Anim = 28,           // アニメの実行
    Effect = 29,         // エフェクトの実行
    CharaEffect = 30,    // キャラエフェクトの実行
    ScreenEffect = 31,   // 画面エフェクトの実行
    Picture = 32,        // ピクチャーの表示
    ScreenColour = 33,   // 画面の色を変更
    Background = 34,     // 背景の変更
    Sound = 35,          // 効果音の再生
    Bgm = 36,            // BGMの再生
    Code = 37,           // コードの実行
    Arrange = 38,        // アレンジ
    Loop = 39,           // ループ
    // Not a stored value: item kind 1 フローの変更, the flow change of items.
    ItemFlowChange = 100,
};

constexpr int kCmdKinds = 40;  // flow kinds 0..39
constexpr int kItemKindOffset = 15;

// The kind of a stored command in the flow numbering (ItemFlowChange for item
// kind 1); None for values outside the numbering.
CmdKind FlowKindOf(uint8_t bItemList, int8_t nKind);

}  // namespace ulv
